#include "text/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {
namespace {

// The largest exponent magnitude the text may carry, decimal or "$" hexadecimal.
constexpr int kMaxExponent = 4998;
// Exponent digits are summed up to this bound only; any larger value is refused anyway,
// and the bound keeps the sum free of overflow (kExponentCap * 16 + 15 fits an int).
constexpr int kExponentCap = 100000;
// Significant digits handed to from_chars for a "$" exponent. 768 digits decide the
// rounding of any double; digits beyond the kept ones only matter as "something non-zero
// follows", which one appended 1 (a sticky digit) preserves.
constexpr std::size_t kKeptDigits = 800;
// The rewritten text: the digits, the sticky digit, "e", the exponent.
constexpr std::size_t kDecimalText = kKeptDigits + 1 + 1 + 20;

// An accepted text: its sign, mantissa and exponent.
struct Reading {
  bool negative = false;
  std::string_view mantissa;  // digits and at most one point, not empty
  int exponent = 0;           // [-kMaxExponent, kMaxExponent]
  bool hexadecimal = false;   // the exponent was written with "$"
};

// Value of c as a digit of base 10 or 16; -1 when it is none.
constexpr int DigitValue(char c, int base) {
  if (base == 16) return HexDigitValue(c);
  return IsDigit(c) ? c - '0' : -1;
}

// The code for a conversion that stopped in front of the 0-based index.
constexpr std::int16_t StopCode(std::size_t index) {
  return static_cast<std::int16_t>(
      std::min<std::size_t>(index + 1, std::numeric_limits<std::int16_t>::max()));
}

// Reads text by the accepted form into r. Returns 0, or the code of the refusal.
std::int16_t Scan(std::string_view text, Reading& r) {
  const std::size_t n = text.size();
  std::size_t p = LeadingBlanks(text);
  if (p < n && (text[p] == '+' || text[p] == '-')) r.negative = text[p++] == '-';

  const std::size_t mantissa = p;
  while (p < n && IsDigit(text[p])) ++p;
  if (p < n && text[p] == '.') {
    for (++p; p < n && IsDigit(text[p]);) ++p;
  }
  if (p == mantissa) return StopCode(p);
  r.mantissa = text.substr(mantissa, p - mantissa);

  if (p < n && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) exponent_negative = text[p++] == '-';
    int base = 10;
    if (p < n && text[p] == '$') {
      base = 16;
      r.hexadecimal = true;
      ++p;
    }
    const std::size_t first = p;
    int exponent = 0;  // [0, kExponentCap]
    for (int v; p < n && (v = DigitValue(text[p], base)) >= 0; ++p) {
      exponent = std::min(exponent * base + v, kExponentCap);
    }
    if (p == first || exponent > kMaxExponent) return StopCode(p);
    r.exponent = exponent_negative ? -exponent : exponent;
  }
  if (p < n) return StopCode(p);
  return 0;
}

// The magnitude of mantissa x 10^exponent lies in [10^(order-1), 10^order). Given
// significant, the index of the mantissa's first digit other than 0.
long long Order(std::string_view mantissa, std::size_t significant, int exponent) {
  const auto point = static_cast<long long>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first = static_cast<long long>(significant);
  return exponent + (first < point ? point - first : point - first + 1);
}

// The mantissa's significant digits, at most kKeptDigits of them and a sticky 1, then "e"
// and the exponent that makes them an integer of the same value: the form from_chars
// reads, for a "$" exponent, which it does not know. Writes kDecimalText characters at
// most and returns the end.
char* PutDecimal(const Reading& r, std::size_t significant, char* out) {
  char* p = out;
  std::size_t count = 0;
  bool sticky = false;
  for (char c : r.mantissa.substr(significant)) {
    if (c == '.') continue;
    if (count < kKeptDigits) {
      *p++ = c;
      ++count;
    } else {
      sticky = sticky || c != '0';
    }
  }
  if (sticky) {
    *p++ = '1';
    ++count;
  }
  *p++ = 'e';
  const long long exponent =
      Order(r.mantissa, significant, r.exponent) - static_cast<long long>(count);
  return std::to_chars(p, out + kDecimalText, exponent).ptr;
}

template <typename T>
std::int16_t Convert(std::string_view text, T& value) {
  value = 0;
  Reading r;
  if (std::int16_t code = Scan(text, r)) return code;
  const T zero = r.negative ? -T(0) : T(0);
  std::size_t significant = 0;  // the first digit other than 0
  while (significant < r.mantissa.size() &&
         (r.mantissa[significant] == '0' || r.mantissa[significant] == '.')) {
    ++significant;
  }
  if (significant == r.mantissa.size()) {
    value = zero;  // also "." and ".E5"
    return 0;
  }

  // from_chars rounds correctly, straight into T, independent of the locale. The text
  // from the mantissa on is in its form unless the exponent is hexadecimal.
  T magnitude{};
  std::from_chars_result result;
  if (!r.hexadecimal) {
    result = std::from_chars(r.mantissa.data(), text.data() + text.size(), magnitude);
  } else {
    char decimal[kDecimalText];
    result = std::from_chars(decimal, PutDecimal(r, significant, decimal), magnitude);
  }
  if (result.ec == std::errc::result_out_of_range) {
    if (Order(r.mantissa, significant, r.exponent) > 0) return StopCode(text.size());
    value = zero;  // below half the smallest subnormal
    return 0;
  }
  value = r.negative ? -magnitude : magnitude;
  return 0;
}

}  // namespace

std::int16_t ConvertNumber(std::string_view text, double& value) { return Convert(text, value); }
std::int16_t ConvertNumber(std::string_view text, float& value) { return Convert(text, value); }

}  // namespace kelvane
