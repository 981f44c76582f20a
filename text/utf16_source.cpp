#include "text/utf16_source.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

namespace kelvane {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kHighSurrogates = 0xD800;  // [0xD800, 0xDC00): first of a pair
constexpr char32_t kLowSurrogates = 0xDC00;   // [0xDC00, 0xE000): second of a pair
constexpr char32_t kBeyondSurrogates = 0xE000;

constexpr bool IsHigh(char32_t u) { return u >= kHighSurrogates && u < kLowSurrogates; }
constexpr bool IsLow(char32_t u) { return u >= kLowSurrogates && u < kBeyondSurrogates; }

void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

class Utf16Source final : public ByteSource {
 public:
  Utf16Source(std::string_view first, std::unique_ptr<ByteSource> rest, bool big_endian)
      : rest_(std::move(rest)), big_endian_(big_endian), in_(first) {}

  std::size_t Read(char* data, std::size_t size) override {
    while (out_at_ == out_.size()) {
      if (!Decode()) return 0;
    }
    const std::size_t n = std::min(size, out_.size() - out_at_);
    std::memcpy(data, out_.data() + out_at_, n);
    out_at_ += n;
    return n;
  }

  std::uint64_t FileBytesRead() const override { return rest_->FileBytesRead(); }

 private:
  // The unit of the two bytes at k of in_.
  char32_t Unit(std::size_t k) const {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in_[i]); };
    return big_endian_ ? char32_t{byte(k)} << 8 | byte(k + 1)
                       : char32_t{byte(k + 1)} << 8 | byte(k);
  }

  // Reads a block of rest into in_ and decodes every whole unit and pair it holds into
  // out_; false when the text has ended and nothing is left to decode.
  bool Decode() {
    if (ended_ && in_.empty()) return false;
    if (!ended_) {
      const std::size_t kept = in_.size();
      in_.resize(kept + kByteBlockSize);
      const std::size_t n = rest_->Read(in_.data() + kept, kByteBlockSize);
      in_.resize(kept + n);
      ended_ = n == 0;
    }
    out_.clear();
    out_at_ = 0;
    std::size_t k = 0;
    while (k + 2 <= in_.size()) {
      const char32_t unit = Unit(k);
      if (IsHigh(unit) && k + 4 > in_.size() && !ended_) break;  // its partner comes next
      if (IsHigh(unit) && k + 4 <= in_.size() && IsLow(Unit(k + 2))) {
        AppendUtf8(0x10000 + ((unit - kHighSurrogates) << 10) + (Unit(k + 2) - kLowSurrogates),
                   out_);
        k += 4;
        continue;
      }
      AppendUtf8(IsHigh(unit) || IsLow(unit) ? kReplacement : unit, out_);
      k += 2;
    }
    if (ended_ && k < in_.size()) {
      AppendUtf8(kReplacement, out_);
      k = in_.size();
    }
    in_.erase(0, k);
    return true;
  }

  std::unique_ptr<ByteSource> rest_;
  bool big_endian_;
  bool ended_ = false;
  std::string in_;   // bytes read and not yet decoded: at most a unit or a pair cut short
  std::string out_;  // UTF-8 decoded and not yet handed out from out_at_ on
  std::size_t out_at_ = 0;
};

}  // namespace

std::unique_ptr<ByteSource> DecodeUtf16(std::string_view first, std::unique_ptr<ByteSource> rest,
                                        bool big_endian) {
  return std::make_unique<Utf16Source>(first, std::move(rest), big_endian);
}

bool IsUnmarkedUtf16(std::string_view first_bytes) {
  const std::size_t n = std::min(first_bytes.size(), kUnmarkedUtf16Bytes) & ~std::size_t{1};
  if (n < 4) return false;
  const auto is_text = [](char c) {
    return (c >= ' ' && c <= '~') || c == '\t' || c == '\r' || c == '\n';
  };
  // little: the NUL is the second byte of each unit; big-endian: the first.
  for (std::size_t nul : {std::size_t{1}, std::size_t{0}}) {
    bool all = true;
    for (std::size_t k = 0; k < n && all; k += 2) {
      all = first_bytes[k + nul] == '\0' && is_text(first_bytes[k + 1 - nul]);
    }
    if (all) return true;
  }
  return false;
}

}  // namespace kelvane
