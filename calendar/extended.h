#pragma once
// Extended: binary floating point with a 64-bit significand and a 15-bit exponent, the
// x87 80-bit format, computed in portable C++ so that every platform gives the same bits.
//
// Every operation rounds its exact result once, to nearest with ties to even, like x87
// arithmetic at 64-bit precision control: subnormals, signed zeros, infinities and NaN
// included. The Julian date and the degree-to-radian products are formed in it and then
// rounded to double or single precision.

#include <compare>
#include <cstdint>

namespace kelvane {

class Extended {
 public:
  constexpr Extended() = default;  // +0

  // The number with the given sign-and-exponent word (sign in bit 15, biased exponent
  // 0..32767 with bias 16383) and the 64-bit significand with its explicit leading bit.
  static constexpr Extended FromBits(std::uint16_t sign_exponent, std::uint64_t significand) {
    Extended x;
    x.se_ = sign_exponent;
    x.sig_ = significand;
    return x;
  }

  explicit Extended(double x);        // exact
  explicit Extended(float x);         // exact
  explicit Extended(std::int64_t n);  // exact
  explicit Extended(int n) : Extended(static_cast<std::int64_t>(n)) {}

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
  std::uint16_t se_ = 0;
  std::uint64_t sig_ = 0;
};

}  // namespace kelvane
