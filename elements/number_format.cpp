#include "elements/number_format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvane {
namespace {

using Wide = unsigned __int128;

// Significant digits every number is cut from.
constexpr int kExpansionDigits = 18;
// Decimal exponent from which the scientific form replaces the fixed one (10^36).
constexpr int kScientificExponent = 36;
// Longest fixed text: the sign, 36 integer digits, the point, the decimals.
constexpr std::size_t kMaxFixedText = 1 + kScientificExponent + 1 + kMaxDecimals;

constexpr std::uint64_t kTenTo17 = 100000000000000000u;

// 10^0 to 10^19.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// magnitude 10^decimals = y cut to the integer kept as FormatNumber cuts it, decided from
// the exact binary value: nearly every ELM number, some 0.6 us per database line faster
// than the 18-digit expansion (std::to_chars with a precision); without it a repeat run of
// the database takes a fifth longer (bench/format_line_bench.cpp times both paths).
// With y = k + r, 0 <= r < 1: r >= 1/2 rounds up also after the 18-digit rounding, as
// k + 1/2 (k < 10^17) has 18 digits; below 1/2 that rounding, by at most y 10^-17 / 2, may
// carry y onto k + 1/2, so an r within (k + 1) 10^-17 of 1/2 is left undecided (false), as
// are y from 10^17 on and magnitudes that are not normal, below 2^-18 or from 2^52 on.
bool CutExactly(double magnitude, int decimals, std::uint64_t& kept) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int shift = 1075 - static_cast<int>(bits >> 52);  // magnitude = m 2^-shift
  // From 2^-18 on, (2^shift) 10^17 stays below 2^128.
  if (shift < 1 || shift > 70 || decimals >= static_cast<int>(kPowersOfTen.size())) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const Wide scaled = Wide(m) * kPowersOfTen[static_cast<std::size_t>(decimals)];  // y 2^shift
  const Wide whole = scaled >> shift;
  if (whole >= kTenTo17) return false;
  const Wide rest = scaled - (whole << shift);
  const Wide half = Wide(1) << (shift - 1);
  kept = static_cast<std::uint64_t>(whole) + (rest >= half);
  return rest >= half || (half - rest) * kTenTo17 > (whole + 1) << shift;
}

// "-" when negative, the integer part of kept / 10^decimals, ".", its last decimals
// digits; returns the end of the text.
char* PutCut(bool negative, std::uint64_t kept, int decimals, char* p) {
  const std::uint64_t scale = kPowersOfTen[static_cast<std::size_t>(decimals)];
  if (negative) *p++ = '-';
  char* const point = std::to_chars(p, p + 20, kept / scale).ptr;
  // 10^decimals + the decimals, leading zeros included, its leading 1 replaced by the point.
  std::to_chars(point, point + 20, scale + kept % scale);
  *point = '.';
  return point + 1 + decimals;
}

// magnitude = d1.d2...d18 x 10^exponent, rounded to the nearest 18-digit value.
struct DecimalExpansion {
  char digits[kExpansionDigits];
  int exponent;
};

// Given magnitude finite and not negative.
DecimalExpansion ExpandDecimal(double magnitude) {
  // "d.ddddddddddddddddde+XX": 17 digits after the point, an exponent of 2 or 3 digits.
  char text[32];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, magnitude,
                                               std::chars_format::scientific, kExpansionDigits - 1);
  DecimalExpansion e;
  e.digits[0] = text[0];
  std::memcpy(e.digits + 1, text + 2, kExpansionDigits - 1);
  const char* exponent = text + kExpansionDigits + 2;  // after the 'e'
  if (*exponent == '+') ++exponent;
  std::from_chars(exponent, r.ptr, e.exponent);
  return e;
}

// The fixed text of e, the expansion of a value below 10^36, cut to decimals places;
// returns the end of the text.
char* PutExpansion(bool negative, const DecimalExpansion& e, int decimals, char* text) {
  // One free slot for a carry out of the first digit and one for the sign. Significant
  // digit s stands at decimal place j = s - exponent (j <= 0 in the integer part); places
  // outside the 18 digits are zeros.
  char digits[2 + kMaxFixedText];
  char* const first = digits + 2;
  char* p = first;
  if (e.exponent >= 0) {
    for (int s = 0; s <= e.exponent; ++s) *p++ = s < kExpansionDigits ? e.digits[s] : '0';
  } else {
    *p++ = '0';
  }
  *p++ = '.';
  for (int s = e.exponent + 1; s <= e.exponent + decimals; ++s) {
    *p++ = s >= 0 && s < kExpansionDigits ? e.digits[s] : '0';
  }

  // Only the first digit removed decides; the carry may run out of the first digit.
  char* start = first;
  const int removed = e.exponent + decimals + 1;
  if (removed >= 0 && removed < kExpansionDigits && e.digits[removed] >= '5') {
    char* t = p - 1;
    for (; t >= first; --t) {
      if (*t == '.') continue;
      if (*t != '9') break;
      *t = '0';
    }
    if (t >= first) {
      ++*t;
    } else {
      *--start = '1';
    }
  }
  if (negative) *--start = '-';
  const std::size_t size = static_cast<std::size_t>(p - start);
  std::memcpy(text, start, size);
  return text + size;
}

// " d.dddddddddddddddddE+XXXX": 26 characters.
char* PutScientific(bool negative, const DecimalExpansion& e, char* p) {
  *p++ = negative ? '-' : ' ';
  *p++ = e.digits[0];
  *p++ = '.';
  std::memcpy(p, e.digits + 1, kExpansionDigits - 1);
  p += kExpansionDigits - 1;
  *p++ = 'E';
  *p++ = e.exponent < 0 ? '-' : '+';
  int exponent = e.exponent < 0 ? -e.exponent : e.exponent;  // [0, 324]
  for (int k = 3; k >= 0; --k, exponent /= 10) p[k] = static_cast<char>('0' + exponent % 10);
  return p + 4;
}

std::size_t Pad(std::string_view text, int width, char* out) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t blanks = w > text.size() ? w - text.size() : 0;
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, text.data(), text.size());
  return blanks + text.size();
}

}  // namespace

std::size_t FormatNumber(double x, int width, int decimals, char* out) {
  if (std::isnan(x)) return Pad("NAN", width, out);
  if (std::isinf(x)) return Pad(x < 0 ? "-INF" : "INF", width, out);

  if (decimals < 1) decimals = 1;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  const bool negative = x < 0;
  char text[kMaxFixedText];
  char* end;
  std::uint64_t kept = 0;
  if (x == 0 || CutExactly(std::fabs(x), decimals, kept)) {
    end = PutCut(negative, kept, decimals, text);
  } else {
    const DecimalExpansion e = ExpandDecimal(std::fabs(x));
    if (e.exponent >= kScientificExponent) {
      return static_cast<std::size_t>(PutScientific(negative, e, out) - out);  // never padded
    }
    end = PutExpansion(negative, e, decimals, text);
  }
  return Pad(std::string_view(text, static_cast<std::size_t>(end - text)), width, out);
}

}  // namespace kelvane
