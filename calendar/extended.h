#pragma once
// Extended: binary floating point with a 64-bit significand and a 15-bit exponent, the
// x87 80-bit format, computed in portable C++ so that every platform gives the same bits.
//
// Every operation rounds its exact result once, to nearest with ties to even, like x87
// arithmetic at 64-bit precision control: subnormals, signed zeros, infinities and NaN
// included. The Julian date and the degree-to-radian products are formed in it and then
// rounded to double or single precision.

#include <bit>
#include <compare>
#include <cstdint>

namespace kelvane {

class Extended {
 public:
  constexpr Extended() = default;  // +0

  // The number with the given sign-and-exponent word (sign in bit 15, biased exponent
  // 0..32767 with bias 16383) and the 64-bit significand with its explicit leading bit.
  // The operations expect the canonical encodings: bit 63 set exactly when the exponent
  // is not 0 (subnormals and zero have exponent 0).
  static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x;
    x.se_ = sign_exponent;
    x.sig_ = significand;
    return x;
  }

  // Exact, also in constant expressions. NaN stays NaN (made quiet), -0 stays -0.
  constexpr explicit Extended(double x) : Extended(Widen(std::bit_cast<std::uint64_t>(x), 52, 11)) {}
  constexpr explicit Extended(float x) : Extended(Widen(std::bit_cast<std::uint32_t>(x), 23, 8)) {}
  constexpr explicit Extended(std::int64_t n);
  constexpr explicit Extended(int n) : Extended(static_cast<std::int64_t>(n)) {}

  double ToDouble() const;  // rounded to nearest, ties to even
  float ToFloat() const;    // rounded to nearest, ties to even, once
  // Toward zero, as a 32-bit integer. Outside its range, and for infinity and NaN, the
  // result is -2^31, the x87 "integer indefinite".
  std::int32_t TruncToInt32() const;
  // Toward zero, as an Extended whole number.
  Extended Int() const;

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);
  friend Extended operator-(Extended a) { return FromBits(a.se_ ^ 0x8000u, a.sig_); }
  friend Extended Sqrt(Extended a);

  // IEEE comparison: NaN is unordered, -0 equals +0.
  friend bool operator==(Extended a, Extended b);
  friend std::partial_ordering operator<=>(Extended a, Extended b);

  constexpr std::uint16_t sign_exponent() const { return se_; }
  constexpr std::uint64_t significand() const { return sig_; }

 private:
  static constexpr int kExponentBias = 16383;
  static constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  // The value of an IEEE binary number, given its bits and the widths of its fields.
  static constexpr Extended Widen(std::uint64_t bits, int fraction_bits, int exponent_bits);

  std::uint16_t se_ = 0;
  std::uint64_t sig_ = 0;
};

constexpr Extended Extended::Widen(std::uint64_t bits, int fraction_bits, int exponent_bits) {
  const int all_ones = (1 << exponent_bits) - 1;
  const int bias = all_ones >> 1;
  const auto sign = static_cast<std::uint16_t>((bits >> (fraction_bits + exponent_bits)) << 15);
  const int exp = static_cast<int>(bits >> fraction_bits) & all_ones;
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << fraction_bits) - 1);
  const int widen = 63 - fraction_bits;
  if (exp == all_ones) {
    return FromBits(sign | 0x7FFF, kIntegerBit | (fraction << widen) | (fraction != 0 ? kQuietBit : 0));
  }
  if (exp != 0) {
    return FromBits(static_cast<std::uint16_t>(sign | (exp - bias + kExponentBias)), kIntegerBit | (fraction << widen));
  }
  if (fraction == 0) return FromBits(sign, 0);
  // A subnormal, fraction * 2^(1 - bias - fraction_bits), is normal here.
  const int shift = std::countl_zero(fraction);
  return FromBits(static_cast<std::uint16_t>(sign | (kExponentBias + 64 - bias - fraction_bits - shift)),
                  fraction << shift);
}

constexpr Extended::Extended(std::int64_t n) {
  if (n == 0) return;
  const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  const int shift = std::countl_zero(magnitude);
  se_ = static_cast<std::uint16_t>((n < 0 ? 0x8000 : 0) | (kExponentBias + 63 - shift));
  sig_ = magnitude << shift;
}

}  // namespace kelvane
