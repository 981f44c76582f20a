#pragma once
// The two wide integer steps of Extended's arithmetic: the 128-bit product of two 64-bit
// significands and the 64-bit quotient of a 128-bit number by a significand.
//
// Mul and Div use unsigned __int128 where the compiler has it, and 32-bit halves otherwise
// or when KELVANE_EXTENDED_PORTABLE is defined. The portable forms are always compiled, so
// that tests can hold them against the native ones.

#include <cstdint>

namespace kelvane::wide {

struct U128 {
  std::uint64_t hi;
  std::uint64_t lo;
};

struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// The exact product a * b.
constexpr U128 MulPortable(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
  const std::uint64_t ll = (a & kLow32) * (b & kLow32);
  const std::uint64_t lh = (a & kLow32) * (b >> 32);
  const std::uint64_t hl = (a >> 32) * (b & kLow32);
  const std::uint64_t hh = (a >> 32) * (b >> 32);
  // Below 3 * 2^32: the column of 2^32 cannot overflow.
  const std::uint64_t middle = (ll >> 32) + (lh & kLow32) + (hl & kLow32);
  return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & kLow32)};
}

// (hi * 2^64 + lo) / d and its remainder, for d >= 2^63 and hi < d (so the quotient fits
// in 64 bits). Long division in two digits of base 2^32; since d has its top bit set, each
// digit estimated from d's upper half is at most 2 too large.
constexpr QuotientRemainder DivPortable(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  constexpr std::uint64_t kLow32 = 0xFFFFFFFF;
  const std::uint64_t d1 = d >> 32;
  const std::uint64_t d0 = d & kLow32;

  // The remainders stay below d, so the wrapped 64-bit differences are exact.
  const auto digit = [d, d1, d0](std::uint64_t upper, std::uint64_t next) {
    std::uint64_t q = upper / d1;
    std::uint64_t rest = upper - q * d1;
    while ((q >> 32) != 0 || q * d0 > ((rest << 32) | next)) {
      --q;
      rest += d1;
      if ((rest >> 32) != 0) break;
    }
    return QuotientRemainder{q, ((upper << 32) | next) - q * d};
  };
  const QuotientRemainder high = digit(hi, lo >> 32);
  const QuotientRemainder low = digit(high.remainder, lo & kLow32);
  return {(high.quotient << 32) | low.quotient, low.remainder};
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef unsigned __int128 Native128;

constexpr U128 MulNative(std::uint64_t a, std::uint64_t b) {
  const Native128 p = static_cast<Native128>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
}

constexpr QuotientRemainder DivNative(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  const Native128 n = (static_cast<Native128>(hi) << 64) | lo;
  const auto q = static_cast<std::uint64_t>(n / d);
  return {q, lo - q * d};
}
#endif

#if defined(__SIZEOF_INT128__) && !defined(KELVANE_EXTENDED_PORTABLE)
constexpr U128 Mul(std::uint64_t a, std::uint64_t b) { return MulNative(a, b); }
constexpr QuotientRemainder Div(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  return DivNative(hi, lo, d);
}
#else
constexpr U128 Mul(std::uint64_t a, std::uint64_t b) { return MulPortable(a, b); }
constexpr QuotientRemainder Div(std::uint64_t hi, std::uint64_t lo, std::uint64_t d) {
  return DivPortable(hi, lo, d);
}
#endif

}  // namespace kelvane::wide
