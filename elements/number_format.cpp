#include "elements/number_format.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "elements/decimal_expansion.h"
#include "elements/direct_fixed.h"

namespace kelvane {
namespace {

// Decimal exponent from which the scientific form replaces the fixed one (10^36).
constexpr int kScientificExponent = 36;

std::size_t Pad(std::string_view text, int width, char* out) {
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  std::size_t blanks = w > text.size() ? w - text.size() : 0;
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, text.data(), text.size());
  return blanks + text.size();
}

// " d.dddddddddddddddddE+XXXX": 26 characters.
std::size_t Scientific(bool negative, const DecimalExpansion& e, char* out) {
  char* p = out;
  *p++ = negative ? '-' : ' ';
  *p++ = e.digits[0];
  *p++ = '.';
  std::memcpy(p, e.digits + 1, kExpansionDigits - 1);
  p += kExpansionDigits - 1;
  *p++ = 'E';
  *p++ = e.exponent < 0 ? '-' : '+';
  int exponent = e.exponent < 0 ? -e.exponent : e.exponent;  // [0, 324]
  for (int k = 3; k >= 0; --k, exponent /= 10) p[k] = static_cast<char>('0' + exponent % 10);
  return static_cast<std::size_t>(p + 4 - out);
}

}  // namespace

std::size_t FormatNumber(double x, int width, int decimals, char* out) {
  if (std::size_t size = FormatFixedDirect(x, width, decimals, out)) return size;
  return FormatNumberFromExpansion(x, width, decimals, out);
}

std::size_t FormatNumberFromExpansion(double x, int width, int decimals, char* out) {
  if (std::isnan(x)) return Pad("NAN", width, out);
  if (std::isinf(x)) return Pad(x < 0 ? "-INF" : "INF", width, out);

  if (decimals < 1) decimals = 1;
  if (decimals > kMaxDecimals) decimals = kMaxDecimals;
  const bool negative = x < 0;
  const DecimalExpansion e = ExpandDecimal(std::fabs(x));
  if (e.exponent >= kScientificExponent) return Scientific(negative, e, out);

  // The text is built in place with one free slot for a carry out of the first digit
  // and one for the sign. Significant digit s stands at decimal place j = s - exponent
  // (j <= 0 in the integer part); places outside the 18 digits are zeros.
  char text[2 + kScientificExponent + 1 + kMaxDecimals];
  char* const first = text + 2;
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
  return Pad(std::string_view(start, static_cast<std::size_t>(p - start)), width, out);
}

}  // namespace kelvane
