#include "elements/direct_fixed.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "elements/digit_pairs.h"

namespace kelvane {

#if defined(__SIZEOF_INT128__)

namespace {

using Wide = unsigned __int128;

// The shortcut's decimals and the largest product |x| 10^decimals it writes.
constexpr int kMaxDirectDecimals = 9;
constexpr std::uint64_t kTenTo17 = 100000000000000000u;
// |x| = m 2^-shift with m < 2^53; shifts beyond this (|x| < 2^-18) are left to the caller,
// which keeps (2^shift) 10^17 below 2^128 in the tie test.
constexpr int kMaxShift = 70;
// Blanks written at once for widths up to this (within the room out has for any width).
constexpr std::size_t kBlankRun = 16;

constexpr std::array<std::uint64_t, kMaxDirectDecimals + 1> kPowersOfTen = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// 10^0 to 10^19.
constexpr std::array<std::uint64_t, 20> kAllPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// Number of decimal digits of n, 1 for 0.
int DigitCount(std::uint64_t n) {
  const int guess = (std::bit_width(n) * 1233) >> 12;  // floor(log10 2^bits), one short or exact
  return guess + (n >= kAllPowersOfTen[static_cast<std::size_t>(guess)]);
}

// Writes the last `count` decimal digits of n ending just before end; returns n without
// them.
std::uint64_t PutDigitsBackwards(std::uint64_t n, int count, char* end) {
  char* p = end;
  for (; count >= 2; count -= 2) {
    p -= 2;
    std::memcpy(p, &kDigitPairs[2 * (n % 100)], 2);
    n /= 100;
  }
  if (count == 1) {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  return n;
}

// n / 10^decimals, each a division by a constant.
std::uint64_t IntegerPart(std::uint64_t n, int decimals) {
  switch (decimals) {
    case 1: return n / 10u;
    case 2: return n / 100u;
    case 3: return n / 1000u;
    case 4: return n / 10000u;
    case 5: return n / 100000u;
    case 6: return n / 1000000u;
    case 7: return n / 10000000u;
    case 8: return n / 100000000u;
    default: return n / 1000000000u;
  }
}

}  // namespace

std::size_t FormatFixedDirect(double x, int width, int decimals, char* out) {
  if (decimals < 1 || decimals > kMaxDirectDecimals) return 0;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const bool negative = (bits >> 63) != 0 && x != 0;  // -0.0 is not negative
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

  std::uint64_t kept;  // |x| 10^decimals cut as the format cuts it
  if (biased == 0 && fraction == 0) {
    kept = 0;
  } else {
    if (biased == 0 || biased == 0x7ff) return 0;  // subnormal, infinite or NaN
    const std::uint64_t m = fraction | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased;  // |x| = m 2^-shift
    if (shift < 0 || shift > kMaxShift) return 0;
    const Wide scaled = Wide(m) * kPowersOfTen[decimals];  // |x| 10^d 2^shift, < 2^83
    const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
    if (whole >= kTenTo17) return 0;
    const Wide rest = scaled - (Wide(whole) << shift);  // [0, 2^shift)
    const Wide half = shift > 0 ? Wide(1) << (shift - 1) : 1;  // 1: no rest reaches it
    if (rest >= half) {
      kept = whole + 1;  // the first digit removed is 5 or more
    } else {
      // The 18-digit value lies within half a unit of its last digit, below
      // 10^(E - 17 + d) / 2 <= |x| 10^(d - 17) / 2 in these units; a rest within
      // (whole + 1) 10^-17 of the halfway point may round onto it.
      if (shift > 0 && (half - rest) * kTenTo17 <= Wide(whole + 1) << shift) return 0;
      kept = whole;
    }
  }

  // "-", the integer part (a single 0 when it is zero), ".", the decimals, written
  // straight into out after the blanks.
  int digits = DigitCount(kept);
  if (digits <= decimals) digits = decimals + 1;
  const std::size_t size = static_cast<std::size_t>(negative + digits + 1);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t blanks = w > size ? w - size : 0;
  if (w <= kBlankRun) {
    std::memset(out, ' ', kBlankRun);  // fixed length: no library call
  } else {
    std::memset(out, ' ', blanks);
  }
  char* const end = out + blanks + size;
  const std::uint64_t integer_part = IntegerPart(kept, decimals);
  // Two independent digit chains, one each side of the point.
  PutDigitsBackwards(kept - integer_part * kPowersOfTen[decimals], decimals, end);
  char* const point = end - decimals - 1;
  *point = '.';
  PutDigitsBackwards(integer_part, digits - decimals, point);
  if (negative) out[blanks] = '-';
  return blanks + size;
}

#else

std::size_t FormatFixedDirect(double, int, int, char*) { return 0; }

#endif

}  // namespace kelvane
