#include "output/written_names.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/ascii.h"

namespace kelvane {
namespace {

constexpr std::uint64_t kBase = 65;

// The digit of c in a key, 1 to 64 in the order of the codes ('-', digits, capitals, '~'
// after the small letters); 0 for a character no designation has.
constexpr std::uint64_t DigitOf(char c) {
  if (c == '-') return 1;
  if (IsDigit(c)) return 2 + static_cast<std::uint64_t>(c - '0');
  if (IsUpper(c)) return 12 + static_cast<std::uint64_t>(c - 'A');
  if (IsLower(c)) return 38 + static_cast<std::uint64_t>(c - 'a');
  if (c == '~') return 64;
  return 0;
}

// DigitOf for every byte, looked up once for each character of the run's names.
constexpr std::array<std::uint8_t, 256> kDigits = [] {
  std::array<std::uint8_t, 256> digits{};
  for (int b = 0; b < 256; ++b)
    digits[b] = static_cast<std::uint8_t>(DigitOf(static_cast<char>(b)));
  return digits;
}();

char CharOf(std::uint64_t digit) {
  if (digit == 1) return '-';
  if (digit < 12) return static_cast<char>('0' + (digit - 2));
  if (digit < 38) return static_cast<char>('A' + (digit - 12));
  if (digit < 64) return static_cast<char>('a' + (digit - 38));
  return '~';
}

}  // namespace

std::optional<std::uint64_t> NameKey(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameOfKey) return std::nullopt;
  std::uint64_t key = 0;
  for (std::size_t k = 0; k < kMaxNameOfKey; ++k) {
    std::uint64_t digit = 0;
    if (k < name.size()) {
      digit = kDigits[static_cast<unsigned char>(name[k])];
      if (digit == 0) return std::nullopt;
    }
    key = key * kBase + digit;  // 65^10 - 1 < 2^64
  }
  return key;
}

std::string NameOfKey(std::uint64_t key) {
  char digits[kMaxNameOfKey];
  for (std::size_t k = kMaxNameOfKey; k-- > 0;) {
    digits[k] = static_cast<char>(key % kBase);
    key /= kBase;
  }
  std::string name;
  for (char digit : digits) {
    if (digit == 0) break;
    name.push_back(CharOf(static_cast<std::uint64_t>(digit)));
  }
  return name;
}

void WrittenNames::Add(std::string_view name) {
  if (const std::optional<std::uint64_t> key = NameKey(name)) keys_.push_back(*key);
}

void WrittenNames::Sort() {
  // The database comes in the order of its designations, mostly the order of the keys.
  if (!std::is_sorted(keys_.begin(), keys_.end())) std::sort(keys_.begin(), keys_.end());
}

bool WrittenNames::Has(std::string_view name) const {
  const std::optional<std::uint64_t> key = NameKey(name);
  return key && std::binary_search(keys_.begin(), keys_.end(), *key);
}

std::vector<std::uint64_t> WrittenNames::LeftOut(const std::vector<std::uint64_t>& listed) const {
  std::vector<std::uint64_t> left;
  std::set_difference(listed.begin(), listed.end(), keys_.begin(), keys_.end(),
                      std::back_inserter(left));
  return left;
}

}  // namespace kelvane
