#pragma once
// The work of FormatFixedDirect (elements/direct_fixed.h), inline and with the number of
// decimals fixed at compile time.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "elements/digit_pairs.h"

#if defined(__SIZEOF_INT128__)

namespace kelvane {
namespace direct_fixed_detail {

using Wide = unsigned __int128;

// The shortcut's decimals and the largest product |x| 10^decimals it writes.
inline constexpr int kMaxDirectDecimals = 9;
inline constexpr std::uint64_t kTenTo17 = 100000000000000000u;
inline constexpr std::uint64_t kTenTo8 = 100000000u;
// |x| = m 2^-shift with m < 2^53; shifts beyond this (|x| < 2^-18) are left to the caller,
// which keeps (2^shift) 10^17 below 2^128 in the tie test.
inline constexpr int kMaxShift = 70;
// Blanks written at once for widths up to this (within the room out has for any width).
inline constexpr std::size_t kBlankRun = 16;

inline constexpr std::array<std::uint64_t, kMaxDirectDecimals + 1> kPowersOfTen = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// 10^0 to 10^19.
inline constexpr std::array<std::uint64_t, 20> kAllPowersOfTen = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// Number of decimal digits of n, 0 for 0.
inline int DigitCount(std::uint64_t n) {
  const int guess = (std::bit_width(n) * 1233) >> 12;  // floor(log10 2^bits), one short or exact
  return guess + (n >= kAllPowersOfTen[static_cast<std::size_t>(guess)]);
}

// Writes the last `count` decimal digits of n ending just before end; returns n without
// them.
inline std::uint64_t PutDigitsBackwards(std::uint64_t n, int count, char* end) {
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

// The eight decimal digits of n < 10^8, leading zeros included, as eight characters in
// memory order (the first digit in the lowest byte): n split into two halves of four
// digits, each half into two pairs, each pair into two digits, all lanes at once.
inline std::uint64_t EightDigits(std::uint64_t n) {
  std::uint64_t x = (n / 10000) | ((n % 10000) << 32);
  std::uint64_t q = ((x * 10486) >> 20) & 0x0000007F0000007Fu;  // / 100 in each lane < 10^4
  x = ((x - q * 100) << 16) | q;
  q = ((x * 103) >> 10) & 0x000F000F000F000Fu;  // / 10 in each lane < 100
  x = ((x - q * 10) << 8) | q;
  return x | 0x3030303030303030u;
}

// Writes the last `count` (1 to 8) digits of n < 10^8 from p on; the 8 - count bytes
// after them are overwritten with anything.
inline void PutLastDigits(std::uint64_t n, int count, char* p) {
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t text = EightDigits(n) >> (8 * (8 - count));
  std::memcpy(p, &text, 8);
}

// |x| 10^d 2^shift = scaled cut as the format cuts it, into kept: up when the first digit
// removed is 5 or more. Otherwise the 18-digit value lies within half a unit of its last
// digit, below 10^(E - 17 + d) / 2 <= |x| 10^(d - 17) / 2 in these units, and a rest within
// (whole + 1) 10^-17 of the halfway point may round onto it: false then, and false when
// the cut reaches 10^17. Both tests are evaluated without branching on the first, which
// goes either way at random.
[[gnu::always_inline]] inline bool CutScaled(Wide scaled, int shift, std::uint64_t& kept) {
  if (shift > 0 && shift < 64) {
    // Every ELM number of a usual size: the rest and the half fit 64 bits.
    const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
    if (whole >= kTenTo17) return false;
    const std::uint64_t rest =
        static_cast<std::uint64_t>(scaled) & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool up = rest >= half;
    const bool near_half = Wide(half - rest) * kTenTo17 <= Wide(whole + 1) << shift;
    kept = whole + up;
    return up | !near_half;
  }
  const std::uint64_t whole = static_cast<std::uint64_t>(scaled >> shift);
  if (whole >= kTenTo17) return false;
  const Wide rest = scaled - (Wide(whole) << shift);  // [0, 2^shift)
  const Wide half = shift > 0 ? Wide(1) << (shift - 1) : 1;  // 1: no rest reaches it
  const bool up = rest >= half;
  const bool near_half = (half - rest) * kTenTo17 <= Wide(whole + 1) << shift;
  kept = whole + up;
  return up | (shift == 0) | !near_half;
}

template <int kDecimals>
inline std::size_t FormatFixed(double x, int width, char* out) {
  constexpr std::uint64_t kScale = kPowersOfTen[kDecimals];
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
    const Wide scaled = Wide(m) * kScale;  // |x| 10^d 2^shift, < 2^83
    if (!CutScaled(scaled, shift, kept)) return 0;
  }

  // "-", the integer part (a single 0 when it is zero), ".", the decimals, written
  // straight into out after the blanks.
  const std::uint64_t integer_part = kept / kScale;
  const std::uint64_t decimal_part = kept - integer_part * kScale;
  const int integer_digits = DigitCount(integer_part | 1);  // a zero part is written as 0
  const std::size_t size = static_cast<std::size_t>(negative + integer_digits + 1 + kDecimals);
  const std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  const std::size_t blanks = w > size ? w - size : 0;
  char* const point = out + blanks + negative + integer_digits;
  if (w <= kBlankRun) {
    // Fixed-length stores only: the text (at most 19 characters past the blanks) ends
    // within 19 characters, and the digit stores reach at most 7 beyond it, within the
    // room out has.
    std::memset(out, ' ', kBlankRun);
    if (integer_part < kTenTo8) {
      PutLastDigits(integer_part, integer_digits, point - integer_digits);
    } else {
      PutDigitsBackwards(integer_part, integer_digits, point);
    }
    *point = '.';
    if constexpr (kDecimals <= 8) {
      PutLastDigits(decimal_part, kDecimals, point + 1);
    } else {
      point[1] = static_cast<char>('0' + decimal_part / kTenTo8);
      PutLastDigits(decimal_part % kTenTo8, 8, point + 2);
    }
  } else {
    std::memset(out, ' ', blanks);
    PutDigitsBackwards(integer_part, integer_digits, point);
    *point = '.';
    PutDigitsBackwards(decimal_part, kDecimals, point + 1 + kDecimals);
  }
  if (negative) out[blanks] = '-';
  return blanks + size;
}

}  // namespace direct_fixed_detail

// FormatFixedDirect(x, width, kDecimals, out) for decimals fixed at compile time, for the
// callers that know them; the contract is FormatFixedDirect's (elements/direct_fixed.h).
template <int kDecimals>
inline std::size_t FormatFixedDirectAt(double x, int width, char* out) {
  static_assert(kDecimals >= 1 && kDecimals <= direct_fixed_detail::kMaxDirectDecimals);
  return direct_fixed_detail::FormatFixed<kDecimals>(x, width, out);
}

}  // namespace kelvane

#else

namespace kelvane {

// Without 128-bit integers every number goes by way of the 18-digit expansion.
template <int kDecimals>
inline std::size_t FormatFixedDirectAt(double, int, char*) {
  return 0;
}

}  // namespace kelvane

#endif
