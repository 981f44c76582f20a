#include "calendar/extended.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace kelvane {
namespace {

// Products of two significands, and the numerators of their quotients.
using Wide = unsigned __int128;

constexpr int kBias = 16383;
constexpr unsigned kExponentMask = 0x7FFF;  // all ones: infinity or NaN
constexpr std::uint16_t kSignBit = 0x8000;
constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;  // the explicit integer bit
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
// The x87 default NaN ("real indefinite"), the result of every invalid operation.
constexpr Extended kDefaultNaN = Extended::FromBits(0xFFFF, 0xC000000000000000);

constexpr unsigned ExponentOf(Extended x) { return x.sign_exponent() & kExponentMask; }
constexpr std::uint16_t SignOf(Extended x) { return x.sign_exponent() & kSignBit; }
// Biased exponent 1..32766: a normal number, whose significand has its top bit set.
constexpr bool IsNormal(Extended x) { return ExponentOf(x) - 1u < kExponentMask - 1u; }
constexpr bool IsNaN(Extended x) {
  return ExponentOf(x) == kExponentMask && (x.significand() << 1) != 0;
}
constexpr bool IsInfinity(Extended x) {
  return ExponentOf(x) == kExponentMask && (x.significand() << 1) == 0;
}
constexpr bool IsZero(Extended x) { return ExponentOf(x) == 0 && x.significand() == 0; }

constexpr Extended Infinity(std::uint16_t sign) { return Extended::FromBits(sign | kExponentMask, kTopBit); }
constexpr Extended Zero(std::uint16_t sign) { return Extended::FromBits(sign, 0); }

// A NaN operand comes back quiet, as the x87 returns it.
constexpr Extended PropagateNaN(Extended a, Extended b) {
  const Extended nan = IsNaN(a) ? a : b;
  return Extended::FromBits(nan.sign_exponent(), nan.significand() | kQuietBit);
}

// A finite nonzero number as sig * 2^(exp - kBias - 63), bit 63 of sig set. A subnormal
// gets an exponent below 1, so that all arithmetic sees normalized significands.
struct Unpacked {
  int exp;
  std::uint64_t sig;
};

constexpr Unpacked UnpackNormal(Extended x) { return {static_cast<int>(ExponentOf(x)), x.significand()}; }

constexpr Unpacked Unpack(Extended x) {
  const int exp = static_cast<int>(ExponentOf(x));
  std::uint64_t sig = x.significand();
  if ((sig & kTopBit) != 0) return {exp, sig};
  const int shift = std::countl_zero(sig);
  return {(exp == 0 ? 1 : exp) - shift, sig << shift};
}

// Whether sig + rest / 2^64 rounds up to nearest, ties to even: rest + 2^63 - 1 carries
// out when rest is above one half, and rest + 2^63 when it is one half and sig odd.
constexpr std::uint64_t RoundsUp(std::uint64_t sig, std::uint64_t rest) {
  const std::uint64_t sum = rest + (kTopBit - 1 + (sig & 1));
  return sum < rest ? 1 : 0;
}

// Rounds what lies beyond the normal range: overflow to infinity, and the subnormal
// range at the spacing 2^-16445.
Extended RoundOutsideNormal(std::uint16_t sign, int exp, std::uint64_t sig, std::uint64_t rest) {
  if (exp >= 1) return Infinity(sign);
  const int shift = 1 - exp;
  if (shift < 64) {
    const bool lost = (rest << (64 - shift)) != 0;
    rest = (sig << (64 - shift)) | (rest >> shift) | (lost ? 1 : 0);
    sig >>= shift;
  } else if (shift == 64) {
    rest = sig | (rest != 0 ? 1 : 0);
    sig = 0;
  } else {
    return Zero(sign);  // below half the smallest subnormal
  }
  sig += RoundsUp(sig, rest);
  // Rounding up into bit 63 gives the smallest normal number, biased exponent 1.
  return Extended::FromBits(static_cast<std::uint16_t>(sign | (sig >> 63)), sig);
}

// The number sig * 2^(exp - kBias - 63), with rest holding the bits below sig (its lowest
// bit sticky: set when anything nonzero lies further down), rounded once to nearest, ties
// to even.
inline Extended Round(std::uint16_t sign, int exp, std::uint64_t sig, std::uint64_t rest) {
  if (static_cast<unsigned>(exp) - 1u >= kExponentMask - 1u) [[unlikely]] {
    return RoundOutsideNormal(sign, exp, sig, rest);
  }
  sig += RoundsUp(sig, rest);
  if (sig == 0) [[unlikely]] {  // carried out: 2^64 is 2^63 at the next exponent
    sig = kTopBit;
    ++exp;  // from the largest exponent to 32767: infinity
  }
  return Extended::FromBits(static_cast<std::uint16_t>(sign | exp), sig);
}

Extended AddFinite(std::uint16_t sign_x, Unpacked x, std::uint16_t sign_y, Unpacked y) {
  // a the larger magnitude, b the smaller.
  const bool swap = x.exp < y.exp || (x.exp == y.exp && x.sig < y.sig);
  const Unpacked a = swap ? y : x;
  const Unpacked b = swap ? x : y;
  const std::uint16_t sign_a = swap ? sign_y : sign_x;
  const std::uint16_t sign_b = swap ? sign_x : sign_y;
  // b aligned to a in 128 bits: bh:bl; what falls off the end is kept as a sticky bit.
  const int d = a.exp - b.exp;
  std::uint64_t bh = 0;
  std::uint64_t bl;
  if (d < 64) [[likely]] {
    bh = b.sig >> d;
    bl = (b.sig << 1) << (63 - d);  // b.sig << (64 - d), and 0 for d = 0
  } else if (d == 64) {
    bl = b.sig;
  } else if (d < 128) {
    bl = (b.sig >> (d - 64)) | ((b.sig << (128 - d)) != 0 ? 1 : 0);
  } else {
    bl = 1;
  }

  int exp = a.exp;
  if (sign_a == sign_b) {
    std::uint64_t hi = a.sig + bh;
    std::uint64_t lo = bl;
    if (hi < a.sig) {  // carry out of bit 63
      lo = (lo >> 1) | (lo & 1) | (hi << 63);
      hi = (hi >> 1) | kTopBit;
      ++exp;
    }
    return Round(sign_a, exp, hi, lo);
  }

  std::uint64_t lo = 0 - bl;
  std::uint64_t hi = a.sig - bh - (bl != 0 ? 1 : 0);
  if (hi == 0) {
    if (lo == 0) return Zero(0);  // exact cancellation gives +0
    hi = lo;
    lo = 0;
    exp -= 64;
  }
  // Only a shift of the exactly known difference (d <= 1) exceeds one place.
  const int shift = std::countl_zero(hi);
  if (shift != 0) {
    hi = (hi << shift) | (lo >> (64 - shift));
    lo <<= shift;
    exp -= shift;
  }
  return Round(sign_a, exp, hi, lo);
}

Extended MulFinite(std::uint16_t sign, Unpacked a, Unpacked b) {
  Wide p = static_cast<Wide>(a.sig) * b.sig;  // in [2^126, 2^128)
  int exp = a.exp + b.exp - kBias + 1;
  if ((p >> 127) == 0) {
    p <<= 1;
    --exp;
  }
  return Round(sign, exp, static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p));
}

// What the remainder r of a division by d says about the bits below the quotient.
constexpr std::uint64_t RestOfQuotient(std::uint64_t r, std::uint64_t d) {
  if (r == 0) return 0;
  const std::uint64_t other = d - r;  // r / d against 1/2, without overflow
  if (r > other) return kTopBit | 1;
  if (r == other) return kTopBit;
  return 1;
}

Extended DivFinite(std::uint16_t sign, Unpacked a, Unpacked b) {
  // The numerator a.sig * 2^63 or * 2^64 makes the quotient a 64-bit number with bit 63 set.
  int exp = a.exp - b.exp + kBias;
  std::uint64_t hi = a.sig;
  std::uint64_t lo = 0;
  if (a.sig >= b.sig) {
    hi = a.sig >> 1;
    lo = a.sig << 63;
  } else {
    --exp;
  }
  // The quotient fits 64 bits, as hi < b.sig.
  const Wide n = (static_cast<Wide>(hi) << 64) | lo;
  const auto quotient = static_cast<std::uint64_t>(n / b.sig);
  return Round(sign, exp, quotient, RestOfQuotient(lo - quotient * b.sig, b.sig));
}

// floor(sqrt(m)) for m in [2^126, 2^128), with the remainder m - root^2 (at most 2 * root).
struct Root {
  std::uint64_t root;
  Wide remainder;
};

Root IntegerSqrt(Wide m) {
  // A double estimate is within about 2^12; one Newton step on the exact residual
  // m - r^2 leaves it within 1, and the last steps make it exact.
  constexpr double kTwo64 = 18446744073709551616.0;
  const double estimate = std::sqrt(static_cast<double>(m));
  std::uint64_t r = estimate >= kTwo64 ? ~std::uint64_t{0} : static_cast<std::uint64_t>(estimate);
  const auto square = [](std::uint64_t x) { return static_cast<Wide>(x) * x; };
  const auto step = [&r](Wide residual) {
    return static_cast<std::uint64_t>(static_cast<double>(residual) / (2.0 * static_cast<double>(r)));
  };
  if (m < square(r)) {
    r -= step(square(r) - m);
  } else {
    const std::uint64_t up = step(m - square(r));
    r = up > ~r ? ~std::uint64_t{0} : r + up;
  }
  while (m < square(r)) --r;
  while (r != ~std::uint64_t{0} && m >= square(r + 1)) ++r;
  return {r, m - square(r)};
}

Extended SqrtFinite(Unpacked a) {
  // a = (sig / 2^63) * 2^k. An even power of two splits off; the rest, scaled to
  // [2^126, 2^128), has a 64-bit root with bit 63 set.
  const int k = a.exp - kBias;
  const bool odd = (k & 1) != 0;
  const Root root = IntegerSqrt(static_cast<Wide>(a.sig) << (odd ? 64 : 63));
  const int half = odd ? (k - 1) / 2 : k / 2;
  // The root lies above r + 1/2 exactly when m > r^2 + r; it is never halfway.
  std::uint64_t rest = 0;
  if (root.remainder > root.root) {
    rest = kTopBit | 1;
  } else if (root.remainder != 0) {
    rest = 1;
  }
  return Round(0, half + kBias, root.root, rest);
}

// m / 2^shift rounded to nearest, ties to even, for shift >= 1.
constexpr std::uint64_t RoundRight(std::uint64_t m, int shift) {
  if (shift > 64) return 0;
  if (shift == 64) return m > kTopBit ? 1 : 0;
  const std::uint64_t q = m >> shift;
  const std::uint64_t rem = m & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  return q + ((rem > half || (rem == half && (q & 1) != 0)) ? 1 : 0);
}

// Rounds x to a binary format with `fraction_bits` stored fraction bits and exponent bias
// `bias` (all-ones exponent `max_exponent`), returning its bit pattern without the sign.
constexpr std::uint64_t NarrowFinite(Extended x, int fraction_bits, int bias, int max_exponent) {
  const Unpacked u = Unpack(x);
  const int exp = u.exp - kBias + bias;
  const int drop = 63 - fraction_bits;
  if (exp >= max_exponent) return static_cast<std::uint64_t>(max_exponent) << fraction_bits;
  // A carry out of the significand steps the exponent, up to infinity.
  if (exp >= 1) return (static_cast<std::uint64_t>(exp - 1) << fraction_bits) + RoundRight(u.sig, drop);
  return RoundRight(u.sig, drop + 1 - exp);
}

}  // namespace

double Extended::ToDouble() const {
  const std::uint64_t sign = static_cast<std::uint64_t>(se_ & kSignBit) << 48;
  std::uint64_t bits;
  if (IsNaN(*this)) {
    bits = 0x7FF8000000000000 | ((sig_ << 1) >> 12);
  } else if (IsInfinity(*this)) {
    bits = 0x7FF0000000000000;
  } else if (sig_ == 0) {
    bits = 0;
  } else {
    bits = NarrowFinite(*this, 52, 1023, 0x7FF);
  }
  return std::bit_cast<double>(sign | bits);
}

float Extended::ToFloat() const {
  const std::uint32_t sign = static_cast<std::uint32_t>(se_ & kSignBit) << 16;
  std::uint32_t bits;
  if (IsNaN(*this)) {
    bits = 0x7FC00000 | static_cast<std::uint32_t>((sig_ << 1) >> 41);
  } else if (IsInfinity(*this)) {
    bits = 0x7F800000;
  } else if (sig_ == 0) {
    bits = 0;
  } else {
    bits = static_cast<std::uint32_t>(NarrowFinite(*this, 23, 127, 0xFF));
  }
  return std::bit_cast<float>(sign | bits);
}

std::int32_t Extended::TruncToInt32() const {
  const unsigned exp = se_ & kExponentMask;
  if (exp < kBias) return 0;  // |x| < 1
  // |x| >= 2^31, infinity, NaN: the integer indefinite -2^31 (in range only for -2^31).
  if (exp >= kBias + 31) return std::numeric_limits<std::int32_t>::min();
  const auto magnitude = static_cast<std::int32_t>(sig_ >> (63 - (exp - kBias)));
  return (se_ & kSignBit) != 0 ? -magnitude : magnitude;
}

Extended Extended::Int() const {
  const unsigned exp = se_ & kExponentMask;
  if (IsNaN(*this)) return PropagateNaN(*this, *this);
  if (exp < kBias) return Zero(se_ & kSignBit);  // |x| < 1 keeps its sign
  const unsigned whole_bits = exp - kBias + 1;
  if (whole_bits >= 64) return *this;  // no fraction bits, or infinity
  return FromBits(se_, sig_ & ~((std::uint64_t{1} << (64 - whole_bits)) - 1));
}

Extended operator+(Extended a, Extended b) {
  if (IsNormal(a) && IsNormal(b)) [[likely]] {
    return AddFinite(SignOf(a), UnpackNormal(a), SignOf(b), UnpackNormal(b));
  }
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  if (IsInfinity(a)) return IsInfinity(b) && SignOf(a) != SignOf(b) ? kDefaultNaN : a;
  if (IsInfinity(b)) return b;
  if (IsZero(a)) return IsZero(b) ? Zero(SignOf(a) & SignOf(b)) : b;
  if (IsZero(b)) return a;
  return AddFinite(SignOf(a), Unpack(a), SignOf(b), Unpack(b));
}

Extended operator-(Extended a, Extended b) { return a + -b; }

Extended operator*(Extended a, Extended b) {
  const std::uint16_t sign = SignOf(a) ^ SignOf(b);
  if (IsNormal(a) && IsNormal(b)) [[likely]] return MulFinite(sign, UnpackNormal(a), UnpackNormal(b));
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  if (IsInfinity(a) || IsInfinity(b)) return IsZero(a) || IsZero(b) ? kDefaultNaN : Infinity(sign);
  if (IsZero(a) || IsZero(b)) return Zero(sign);
  return MulFinite(sign, Unpack(a), Unpack(b));
}

Extended operator/(Extended a, Extended b) {
  const std::uint16_t sign = SignOf(a) ^ SignOf(b);
  if (IsNormal(a) && IsNormal(b)) [[likely]] return DivFinite(sign, UnpackNormal(a), UnpackNormal(b));
  if (IsNaN(a) || IsNaN(b)) return PropagateNaN(a, b);
  if (IsInfinity(a)) return IsInfinity(b) ? kDefaultNaN : Infinity(sign);
  if (IsInfinity(b)) return Zero(sign);
  if (IsZero(b)) return IsZero(a) ? kDefaultNaN : Infinity(sign);
  if (IsZero(a)) return Zero(sign);
  return DivFinite(sign, Unpack(a), Unpack(b));
}

Extended Sqrt(Extended a) {
  if (IsNaN(a)) return PropagateNaN(a, a);
  if (IsZero(a)) return a;  // sqrt(-0) is -0
  if (SignOf(a) != 0) return kDefaultNaN;
  if (IsInfinity(a)) return a;
  return SqrtFinite(Unpack(a));
}

bool operator==(Extended a, Extended b) {
  if (IsNaN(a) || IsNaN(b)) return false;
  return (a.se_ == b.se_ && a.sig_ == b.sig_) || (IsZero(a) && IsZero(b));
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  if (IsNaN(a) || IsNaN(b)) return std::partial_ordering::unordered;
  if (IsZero(a) && IsZero(b)) return std::partial_ordering::equivalent;
  if (SignOf(a) != SignOf(b)) return SignOf(a) != 0 ? std::partial_ordering::less : std::partial_ordering::greater;
  // Same sign: magnitudes order as (exponent, significand) pairs.
  const auto magnitude = [](Extended x) { return std::pair{ExponentOf(x), x.significand()}; };
  const std::partial_ordering by_magnitude = magnitude(a) <=> magnitude(b);
  return SignOf(a) != 0 ? 0 <=> by_magnitude : by_magnitude;
}

}  // namespace kelvane
