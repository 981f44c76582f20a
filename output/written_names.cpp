#include "output/written_names.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "text/ascii.h"

namespace kelvane {
namespace {

// Names of up to kShortName characters of every designation character, in base 67.
constexpr std::size_t kShortName = 10;
constexpr std::uint64_t kBase = 67;
// The longer names, of digits and capitals only, in base 37 from kLongKeys on.
constexpr std::uint64_t kLongBase = 37;

constexpr std::uint64_t Power(std::uint64_t base, std::size_t exponent) {
  std::uint64_t p = 1;
  while (exponent-- > 0) p *= base;
  return p;
}
constexpr std::uint64_t kLongKeys = Power(kBase, kShortName);
static_assert(Power(kLongBase, kMaxNameOfKey) < UINT64_MAX - kLongKeys);

// The digit of c in a short name's key, 1 to 66 in the order of the codes ('-', digits,
// capitals, '_', small letters, '~'); 0 for a character no designation has.
constexpr std::uint64_t DigitOf(char c) {
  if (c == '-') return 1;
  if (IsDigit(c)) return 2 + static_cast<std::uint64_t>(c - '0');
  if (IsUpper(c)) return 12 + static_cast<std::uint64_t>(c - 'A');
  if (c == '_') return 38;
  if (IsLower(c)) return 39 + static_cast<std::uint64_t>(c - 'a');
  if (c == '~') return 65;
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
  if (digit == 38) return '_';
  if (digit < 65) return static_cast<char>('a' + (digit - 39));
  return '~';
}

// The digit of c in a long name's key, 1 to 36 (digits, capitals); 0 for another.
std::uint64_t LongDigitOf(char c) {
  if (IsDigit(c)) return 1 + static_cast<std::uint64_t>(c - '0');
  if (IsUpper(c)) return 11 + static_cast<std::uint64_t>(c - 'A');
  return 0;
}

char LongCharOf(std::uint64_t digit) {
  return digit < 11 ? static_cast<char>('0' + (digit - 1)) : static_cast<char>('A' + (digit - 11));
}

// The characters of key, a number of places digits in base, as CharOf gives them.
template <typename Char>
std::string NameOfDigits(std::uint64_t key, std::uint64_t base, std::size_t places, Char char_of) {
  char digits[kMaxNameOfKey];
  for (std::size_t k = places; k-- > 0;) {
    digits[k] = static_cast<char>(key % base);
    key /= base;
  }
  std::string name;
  for (std::size_t k = 0; k < places && digits[k] != 0; ++k) {
    name.push_back(char_of(static_cast<std::uint64_t>(digits[k])));
  }
  return name;
}

}  // namespace

std::optional<std::uint64_t> NameKey(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameOfKey) return std::nullopt;
  std::uint64_t key = 0;
  if (name.size() > kShortName) {
    for (std::size_t k = 0; k < kMaxNameOfKey; ++k) {
      std::uint64_t digit = 0;
      if (k < name.size()) {
        digit = LongDigitOf(name[k]);
        if (digit == 0) return std::nullopt;
      }
      key = key * kLongBase + digit;
    }
    return kLongKeys + key;
  }
  for (std::size_t k = 0; k < kShortName; ++k) {
    std::uint64_t digit = 0;
    if (k < name.size()) {
      digit = kDigits[static_cast<unsigned char>(name[k])];
      if (digit == 0) return std::nullopt;
    }
    key = key * kBase + digit;  // below 67^10
  }
  return key;
}

std::string NameOfKey(std::uint64_t key) {
  if (key >= kLongKeys) return NameOfDigits(key - kLongKeys, kLongBase, kMaxNameOfKey, LongCharOf);
  return NameOfDigits(key, kBase, kShortName, CharOf);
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
