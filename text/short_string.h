#pragma once
// Short strings: single-byte text of bounded length, stored in place.
//
// Every text value of the converter has a maximum length (a line 255, a name 10, a
// reference 80). Storing a longer text keeps its first characters up to that maximum.
// Positions count from 1, as in the MPC's column descriptions. The storage is a fixed
// array, so reusing a line buffer never allocates.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvane {

// The longest text any short string holds: a line of input.
inline constexpr std::size_t kMaxLine = 255;

template <std::size_t Max>
class ShortString {
  static_assert(Max >= 1 && Max <= kMaxLine);

 public:
  static constexpr std::size_t kMax = Max;

  constexpr ShortString() = default;
  constexpr ShortString(std::string_view text) { assign(text); }  // NOLINT: implicit by design
  constexpr ShortString(const char* text) : ShortString(std::string_view(text)) {}  // NOLINT

  // Stores the first Max characters of text.
  constexpr void assign(std::string_view text) {
    size_ = std::min(text.size(), Max);
    std::copy_n(text.data(), size_, chars_.data());
  }
  constexpr ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  constexpr ShortString& operator=(const char* text) { return *this = std::string_view(text); }

  // Appends c; a full string drops it.
  constexpr void push_back(char c) {
    if (size_ < Max) chars_[size_++] = c;
  }
  // Appends text, cut at the maximum.
  constexpr void append(std::string_view text) {
    std::size_t n = std::min(text.size(), Max - size_);
    std::copy_n(text.data(), n, chars_.data() + size_);
    size_ += n;
  }
  constexpr void pop_back() { --size_; }
  constexpr void erase_front(std::size_t n) {
    n = std::min(n, size_);
    std::copy(chars_.data() + n, chars_.data() + size_, chars_.data());
    size_ -= n;
  }
  constexpr void clear() { size_ = 0; }

  constexpr bool empty() const { return size_ == 0; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool full() const { return size_ == Max; }
  constexpr char front() const { return chars_[0]; }
  constexpr char back() const { return chars_[size_ - 1]; }
  // The character at 1-based position pos (1 <= pos <= size()).
  constexpr char at(std::size_t pos) const { return chars_[pos - 1]; }
  constexpr const char* data() const { return chars_.data(); }

  constexpr std::string_view view() const { return {chars_.data(), size_}; }
  constexpr operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }

  friend constexpr bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, Max> chars_{};
  std::size_t size_ = 0;
};

// One line of input, as the line-reading rules deliver it.
using LineText = ShortString<kMaxLine>;

}  // namespace kelvane
