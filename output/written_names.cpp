#include "output/written_names.h"

#include <algorithm>
#include <array>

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
// Every key is below 2^63: an entry of WrittenNames holds a key and one bit more.
static_assert(Power(kLongBase, kMaxNameOfKey) <= (std::uint64_t{1} << 63) - kLongKeys);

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

namespace {

// An entry of WrittenNames: the name's key doubled, plus 1 when its file was not written.
// 65^5 < 2^31, so a key (below 65^10 < 2^62) doubled stays below 2^63.
static_assert(kBase * kBase * kBase * kBase * kBase < (std::uint64_t{1} << 31));
constexpr std::uint64_t KeyOf(std::uint64_t entry) { return entry >> 1; }
constexpr bool NotWritten(std::uint64_t entry) { return (entry & 1) != 0; }

}  // namespace

void WrittenNames::Add(std::string_view name, bool written) {
  if (const std::optional<std::uint64_t> key = NameKey(name)) {
    entries_.push_back(*key << 1 | (written ? 0 : 1));
  }
}

void WrittenNames::Sort() {
  // The database comes in the order of its designations, mostly the order of the keys.
  if (!std::is_sorted(entries_.begin(), entries_.end())) {
    std::sort(entries_.begin(), entries_.end());
  }
  // One entry a name: the first of its entries, written when any was.
  entries_.erase(std::unique(entries_.begin(), entries_.end(),
                             [](std::uint64_t a, std::uint64_t b) { return KeyOf(a) == KeyOf(b); }),
                 entries_.end());
}

WrittenNames::Met WrittenNames::Find(std::string_view name) const {
  const std::optional<std::uint64_t> key = NameKey(name);
  if (!key) return Met::kNot;
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), *key << 1);
  if (at == entries_.end() || KeyOf(*at) != *key) return Met::kNot;
  return NotWritten(*at) ? Met::kNotWritten : Met::kWritten;
}

std::vector<std::uint64_t> WrittenNames::LeftOut(const std::vector<std::uint64_t>& listed) const {
  std::vector<std::uint64_t> left;
  auto entry = entries_.begin();
  for (const std::uint64_t key : listed) {
    while (entry != entries_.end() && KeyOf(*entry) < key) ++entry;
    if (entry == entries_.end() || KeyOf(*entry) != key) left.push_back(key);
  }
  return left;
}

}  // namespace kelvane
