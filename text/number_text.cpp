#include "text/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <system_error>

namespace kelvane {
namespace {

// The largest exponent magnitude the text may carry, decimal or "$" hexadecimal.
constexpr int kMaxExponent = 4998;
// Exponent digits are summed up to this bound only; any larger value is refused anyway,
// and the bound keeps the sum free of overflow (kExponentCap * 16 + 15 fits an int).
constexpr int kExponentCap = 100000;
// Significant digits handed to from_chars. 768 digits decide the rounding of any double;
// digits beyond the kept ones only matter as "something non-zero follows", which one
// appended 1 (a sticky digit) preserves.
constexpr std::size_t kKeptDigits = 800;

// The text reduced to digits x 10^exponent, digits without leading zeros.
struct Decimal {
  char digits[kKeptDigits + 1];  // + 1 for the sticky digit
  std::size_t count = 0;
  std::uint64_t integer = 0;     // the digits as an integer, while count <= 19
  long long exponent = 0;
  bool negative = false;
};

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Value of c as a digit of base 10 or 16; -1 when it is none.
constexpr int DigitValue(char c, int base) {
  if (IsDigit(c)) return c - '0';
  if (base == 16) {
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  }
  return -1;
}

// The code for a conversion that stopped in front of the 0-based index.
constexpr std::int16_t StopCode(std::size_t index) {
  return static_cast<std::int16_t>(
      std::min<std::size_t>(index + 1, std::numeric_limits<std::int16_t>::max()));
}

// Reads text by the accepted form into d. Returns 0, or the code of the refusal.
std::int16_t Scan(std::string_view text, Decimal& d) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p < n && text[p] == ' ') ++p;
  if (p < n && (text[p] == '+' || text[p] == '-')) d.negative = text[p++] == '-';

  bool sticky = false;
  auto add_digit = [&](char c, bool fraction) {
    if (d.count == 0 && c == '0') {
      if (fraction) --d.exponent;  // a leading zero of the fraction only shifts the point
    } else if (d.count < kKeptDigits) {
      d.digits[d.count++] = c;
      if (d.count <= 19) d.integer = d.integer * 10 + static_cast<unsigned>(c - '0');
      if (fraction) --d.exponent;
    } else {
      sticky = sticky || c != '0';
      if (!fraction) ++d.exponent;  // a dropped integer digit still counts a power of ten
    }
  };

  bool mantissa = false;
  for (; p < n && IsDigit(text[p]); ++p) {
    mantissa = true;
    add_digit(text[p], false);
  }
  if (p < n && text[p] == '.') {
    mantissa = true;
    for (++p; p < n && IsDigit(text[p]); ++p) add_digit(text[p], true);
  }
  if (!mantissa) return StopCode(p);

  if (p < n && (text[p] == 'E' || text[p] == 'e')) {
    ++p;
    bool exponent_negative = false;
    if (p < n && (text[p] == '+' || text[p] == '-')) exponent_negative = text[p++] == '-';
    int base = 10;
    if (p < n && text[p] == '$') {
      base = 16;
      ++p;
    }
    const std::size_t first = p;
    int exponent = 0;  // [0, kExponentCap]
    for (int v; p < n && (v = DigitValue(text[p], base)) >= 0; ++p) {
      exponent = std::min(exponent * base + v, kExponentCap);
    }
    if (p == first || exponent > kMaxExponent) return StopCode(p);
    d.exponent += exponent_negative ? -exponent : exponent;
  }
  if (p < n) return StopCode(p);

  if (sticky) {
    d.digits[d.count++] = '1';
    --d.exponent;
  }
  return 0;
}

// The exact powers of ten of T: 10^22 is the last one a double holds, 10^10 a float.
template <typename T>
struct ExactPowers;
template <>
struct ExactPowers<double> {
  static constexpr int kLast = 22;
  static constexpr std::uint64_t kMaxInteger = std::uint64_t{1} << 53;
  static constexpr double kPower[kLast + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
};
template <>
struct ExactPowers<float> {
  static constexpr int kLast = 10;
  static constexpr std::uint64_t kMaxInteger = std::uint64_t{1} << 24;
  static constexpr float kPower[kLast + 1] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                              1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
};

// The shortcut below rounds once only where float and double arithmetic is carried out in
// the type itself (SSE on x86-64, every ARM), not in wider x87 registers.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must round to its own type");

// Short mantissas with small exponents, the common case of the element files: the digits
// and the power of ten are both exact in T, so one multiplication or division rounds
// correctly. False when the text needs the general conversion.
template <typename T>
bool ConvertExactly(const Decimal& d, T& magnitude) {
  using Powers = ExactPowers<T>;
  if (d.count > 19 || d.integer > Powers::kMaxInteger) return false;
  if (d.exponent < -Powers::kLast || d.exponent > Powers::kLast) return false;
  const T integer = static_cast<T>(d.integer);  // exact
  magnitude = d.exponent < 0 ? integer / Powers::kPower[-d.exponent]
                             : integer * Powers::kPower[d.exponent];
  return true;
}

// The plain field form of the element files, blanks, a sign and "digits.digits" with at
// most 19 digits, read straight into the integer and power of ten that Scan would give and
// converted as ConvertExactly converts them. False when the text needs Scan (an exponent,
// more digits, a refusal) or the general conversion.
template <typename T>
bool ConvertPlain(std::string_view text, T& value) {
  using Powers = ExactPowers<T>;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && *p == ' ') ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  const char* const mantissa = p;
  // More than 19 digits, leading zeros included, may overflow the integer: such texts
  // are left to Scan.
  if (end - p > 20) return false;
  std::uint64_t integer = 0;
  for (; p < end && IsDigit(*p); ++p) integer = integer * 10 + static_cast<unsigned>(*p - '0');
  int exponent = 0;  // [-text.size(), 0]
  const bool point = p < end && *p == '.';
  if (point) {
    const char* const fraction = ++p;
    for (; p < end && IsDigit(*p); ++p) integer = integer * 10 + static_cast<unsigned>(*p - '0');
    exponent = static_cast<int>(fraction - p);
  }
  if (p != end || p == mantissa || (end - mantissa) - point > 19) return false;
  if (integer == 0) {
    value = negative ? -T(0) : T(0);
    return true;
  }
  if (integer > Powers::kMaxInteger || exponent < -Powers::kLast) return false;
  const T magnitude = static_cast<T>(integer) / Powers::kPower[-exponent];  // one rounding
  value = negative ? -magnitude : magnitude;
  return true;
}

// Every form ConvertPlain leaves; kept out of line so that the plain path does not set up
// the large Decimal.
template <typename T>
[[gnu::noinline]] std::int16_t ConvertScanned(std::string_view text, T& value) {
  value = 0;
  Decimal d;
  if (std::int16_t code = Scan(text, d)) return code;
  const T zero = d.negative ? -T(0) : T(0);
  if (d.count == 0) {
    value = zero;
    return 0;
  }
  T magnitude{};
  if (ConvertExactly(d, magnitude)) {
    value = d.negative ? -magnitude : magnitude;
    return 0;
  }

  // The magnitude lies in [10^(order-1), 10^order). Far outside the type's range the
  // outcome is known without from_chars, which also keeps the exponent text short.
  const long long order = d.exponent + static_cast<long long>(d.count);
  const std::int16_t overflow = StopCode(text.size());
  if (order > std::numeric_limits<T>::max_exponent10 + 2) return overflow;
  if (order < std::numeric_limits<T>::min_exponent10 - 25) {
    value = zero;
    return 0;
  }

  char normal[kKeptDigits + 1 + 24];  // digits, "e", exponent
  char* end = std::copy_n(d.digits, d.count, normal);
  *end++ = 'e';
  end = std::to_chars(end, normal + sizeof normal, d.exponent).ptr;

  // from_chars rounds correctly, straight into T, independent of the locale.
  const std::from_chars_result r = std::from_chars(normal, end, magnitude);
  if (r.ec == std::errc::result_out_of_range) {
    if (order > 0) return overflow;
    value = zero;  // below the smallest subnormal
    return 0;
  }
  value = d.negative ? -magnitude : magnitude;
  return 0;
}

template <typename T>
std::int16_t Convert(std::string_view text, T& value) {
  if (ConvertPlain(text, value)) return 0;
  return ConvertScanned(text, value);
}

}  // namespace

std::int16_t ConvertNumber(std::string_view text, double& value) { return Convert(text, value); }
std::int16_t ConvertNumber(std::string_view text, float& value) { return Convert(text, value); }

}  // namespace kelvane
