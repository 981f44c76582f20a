#include "elements/decimal_expansion.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "elements/digit_pairs.h"

namespace kelvane {
namespace {

void ByToChars(double magnitude, DecimalExpansion& e) {
  // "d.ddddddddddddddddde+XX": 17 digits after the point, an exponent of 2 or 3 digits.
  char text[32];
  std::to_chars_result r = std::to_chars(text, text + sizeof text, magnitude,
                                         std::chars_format::scientific, kExpansionDigits - 1);
  e.digits[0] = text[0];
  std::memcpy(e.digits + 1, text + 2, kExpansionDigits - 1);
  const char* p = text + 1 + kExpansionDigits + 1;  // the exponent's sign, after the 'e'
  bool negative_exponent = *p++ == '-';
  int exponent = 0;
  for (; p < r.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  e.exponent = negative_exponent ? -exponent : exponent;
}

#if defined(__SIZEOF_INT128__)

using Wide = unsigned __int128;

// Binary exponents b (2^b <= magnitude < 2^(b+1)) handled exactly below: the decimal
// exponent is then in [-5, 35], so x 10^(17 - exponent) is one product or one quotient of
// 128-bit integers.
constexpr int kLowestExactBinaryExponent = -16;   // 2^-16 = 1.5e-5
constexpr int kHighestExactBinaryExponent = 118;  // 2^119 = 6.6e35

constexpr std::uint64_t kTenTo9 = 1000000000u;
constexpr std::uint64_t kTenTo18 = 1000000000000000000u;

// 10^0 to 10^19, the powers of ten in 64 bits.
constexpr std::array<std::uint64_t, 20> kPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// floor(b log10 2), exact for |b| < 1650.
constexpr int FloorLog10OfPowerOfTwo(int b) { return (b * 78913) >> 18; }
static_assert(FloorLog10OfPowerOfTwo(-16) == -5 && FloorLog10OfPowerOfTwo(118) == 35);
static_assert(FloorLog10OfPowerOfTwo(10) == 3 && FloorLog10OfPowerOfTwo(-10) == -4);

bool RoundsUp(Wide quotient, Wide twice_remainder, Wide divisor) {
  return twice_remainder > divisor || (twice_remainder == divisor && (quotient & 1) != 0);
}

// m 2^q 10^k rounded to the nearest integer, a tie to even. Given a value below 10^19
// and k in [-18, 22]; k < 0 only for integers (q > 0).
std::uint64_t ScaleAndRound(std::uint64_t m, int q, int k) {
  Wide quotient;
  if (k >= 0) {
    // m 10^k < 2^127 as one 64 x 64-bit product: m 10^(k - 19) < 2^63 for k in [20, 22].
    const std::uint64_t factor = k > 19 ? m * kPowersOfTen[k - 19] : m;
    Wide product = Wide(factor) * kPowersOfTen[k > 19 ? 19 : k];
    if (q >= 0) return static_cast<std::uint64_t>(product << q);
    const int shift = -q;  // [1, 68]
    quotient = product >> shift;
    Wide remainder = product - (quotient << shift);
    if (RoundsUp(quotient, remainder << 1, Wide(1) << shift)) ++quotient;
  } else {
    Wide integer = Wide(m) << q;  // < 2^119
    Wide divisor = kPowersOfTen[-k];
    quotient = integer / divisor;
    if (RoundsUp(quotient, (integer - quotient * divisor) << 1, divisor)) ++quotient;
  }
  return static_cast<std::uint64_t>(quotient);
}

void PutFourDigits(std::uint32_t n, char* out) {  // n in [0, 10^4)
  std::memcpy(out, &kDigitPairs[2 * (n / 100)], 2);
  std::memcpy(out + 2, &kDigitPairs[2 * (n % 100)], 2);
}

void PutNineDigits(std::uint32_t n, char* out) {  // n in [0, 10^9)
  out[0] = static_cast<char>('0' + n / 100000000);
  n %= 100000000;
  PutFourDigits(n / 10000, out + 1);
  PutFourDigits(n % 10000, out + 5);
}

#endif

}  // namespace

DecimalExpansion ExpandDecimal(double magnitude) {
  DecimalExpansion e;
  if (magnitude == 0) {
    std::memset(e.digits, '0', kExpansionDigits);
    e.exponent = 0;
    return e;
  }
#if defined(__SIZEOF_INT128__)
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(magnitude);
  const int biased = static_cast<int>(bits >> 52);  // sign bit clear
  const int b = biased - 1023;
  if (b >= kLowestExactBinaryExponent && b <= kHighestExactBinaryExponent) {
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int q = b - 52;  // magnitude = m 2^q
    // The decimal exponent is floor(b log10 2) or one more; a 19-digit result says
    // which, and also catches 99...9.5 rounding up to 10^18.
    int exponent = FloorLog10OfPowerOfTwo(b);
    std::uint64_t n = ScaleAndRound(m, q, kExpansionDigits - 1 - exponent);
    if (n >= kTenTo18) n = ScaleAndRound(m, q, kExpansionDigits - 1 - ++exponent);
    if (n >= kTenTo18) {
      n /= 10;
      ++exponent;
    }
    PutNineDigits(static_cast<std::uint32_t>(n / kTenTo9), e.digits);  // [10^8, 10^9)
    PutNineDigits(static_cast<std::uint32_t>(n % kTenTo9), e.digits + 9);
    e.exponent = exponent;
    return e;
  }
#endif
  ByToChars(magnitude, e);
  return e;
}

}  // namespace kelvane
