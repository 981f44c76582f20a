#pragma once
// Test helpers for Extended: bit patterns, comparison of results, and random operands
// concentrated where rounding goes wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "calendar/extended.h"

namespace kelvane::testing {

inline constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
inline constexpr int kBias = 16383;

constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}
// 2^k times 1 + fraction / 2^63.
constexpr Extended Pow2(int k, std::uint64_t fraction = 0) {
  return X(static_cast<std::uint16_t>(kBias + k), kTop | fraction);
}

inline std::string HexDigits(std::uint64_t v, std::size_t width) {
  char buf[20];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  const std::string digits(buf, end);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

inline std::string Hex(Extended x) { return HexDigits(x.sign_exponent(), 4) + ":" + HexDigits(x.significand(), 16); }

inline bool IsNaN(Extended x) { return !(x == x); }

// The same bits, or NaN for NaN: payloads are not compared.
inline ::testing::AssertionResult Same(Extended actual, Extended expected) {
  if (IsNaN(actual) && IsNaN(expected)) return ::testing::AssertionSuccess();
  if (actual.sign_exponent() == expected.sign_exponent() && actual.significand() == expected.significand()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Hex(actual) << ", expected " << Hex(expected);
}

// Random cases per operation: KELVANE_DIFF_COUNT, or 100000.
inline std::uint64_t DiffCount() {
  static const std::uint64_t count = [] {
    const char* text = std::getenv("KELVANE_DIFF_COUNT");
    std::uint64_t n = 100000;
    if (text != nullptr) std::from_chars(text, text + std::strlen(text), n);
    return n;
  }();
  return count;
}

// Collects the first few mismatches of a run of random cases and fails the test if any.
class Mismatches {
 public:
  explicit Mismatches(std::string_view op) : op_(op) {}
  Mismatches(const Mismatches&) = delete;
  Mismatches& operator=(const Mismatches&) = delete;
  ~Mismatches() { EXPECT_EQ(count_, 0u) << op_ << ": " << count_ << " mismatches, the first:" << first_; }
  void Add(const std::string& text) {
    if (count_++ < 5) first_ += "\n  " + text;
  }

 private:
  std::string op_;
  std::uint64_t count_ = 0;
  std::string first_;
};

// Random operands from a fixed seed; std::mt19937_64 gives the same stream everywhere.
// Every draw is a statement of its own: the order in which a call's arguments are
// evaluated differs between compilers.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Bits() { return rng_(); }
  int Between(int low, int high) {
    return low + static_cast<int>(rng_() % static_cast<std::uint64_t>(high - low + 1));
  }
  std::uint16_t Sign() { return (rng_() & 1) != 0 ? 0x8000 : 0; }

  // A canonical number of the given biased exponent and significand bits; exponents
  // below 1 give subnormals, 32767 infinity (sig 0) or NaN.
  static Extended Make(std::uint16_t sign, int exp, std::uint64_t sig) {
    if (exp <= 0) return X(sign, (sig & ~kTop) >> std::min(-exp, 63));
    if (exp >= 0x7FFF) return X(sign | 0x7FFF, kTop | sig);
    return X(static_cast<std::uint16_t>(sign | exp), kTop | sig);
  }

  // Any number: zeros, subnormals, normals, infinities and NaNs.
  Extended Any() {
    const std::uint64_t kind = Bits() % 16;
    const std::uint16_t sign = Sign();
    const std::uint64_t sig = Bits();
    switch (kind) {
      case 0: return X(sign, 0);
      case 1: return Make(sign, 0x7FFF, 0);
      case 2: return Make(sign, 0x7FFF, (sig >> 1) | 1);
      default: return Make(sign, static_cast<int>(Bits() & 0x7FFF), sig);
    }
  }
  Extended Subnormal() {
    const std::uint16_t sign = Sign();
    return X(sign, (Bits() >> 1) >> Between(0, 63));
  }
  // Random high bits over a t-bit tail that settles a rounding question exactly: 10..0,
  // 01..1, 10..01 or 0..0. At times the high bits are all zero: a power of two with a tail.
  std::uint64_t TailedSignificand(int t) {
    const std::uint64_t half = std::uint64_t{1} << (t - 1);
    const std::uint64_t tails[] = {half, half - 1, half | 1, 0};
    const std::uint64_t high = Bits() % 4 == 0 ? 0 : (Bits() >> t) << t;
    return high | tails[Bits() % 4];
  }
  Extended Tailed(int low, int high) {
    const std::uint16_t sign = Sign();
    const int exp = Between(low, high);
    return Make(sign, exp, TailedSignificand(Between(1, 63)));
  }
  // Huge or tiny: the ends of the exponent range, subnormals included.
  Extended Extreme() { return (Bits() & 1) != 0 ? Tailed(32700, 32766) : Tailed(-64, 64); }

 private:
  std::mt19937_64 rng_;
};

using Pair = std::pair<Extended, Extended>;
using PairSource = std::function<Pair(Operands&)>;

// Pairs of every kind, for every operation.
inline std::vector<PairSource> CommonPairs() {
  return {
      [](Operands& o) { return Pair{o.Any(), o.Any()}; },
      [](Operands& o) { return Pair{o.Subnormal(), (o.Bits() & 1) != 0 ? o.Subnormal() : o.Any()}; },
      [](Operands& o) { return Pair{o.Tailed(1, 32766), o.Tailed(1, 32766)}; },
      [](Operands& o) {
        const int e = o.Between(200, 32500);
        return Pair{o.Tailed(e - 70, e + 70), o.Tailed(e - 70, e + 70)};
      },
      [](Operands& o) { return Pair{o.Extreme(), o.Extreme()}; },
      [](Operands& o) { return Pair{o.Extreme(), o.Tailed(kBias - 200, kBias + 200)}; },
  };
}

// Sums near a tie: b's bits below a's last place are exactly half of it, or b lies just
// below that place.
inline Pair AdditionTie(Operands& o) {
  const int e = o.Between(70, 32700);
  const int d = o.Between(1, 66);
  const std::uint64_t low = d >= 64 ? 0 : ((o.Bits() >> d) << d) | (std::uint64_t{1} << (d - 1));
  const std::uint64_t high = (o.Bits() & 1) != 0 ? 0 : o.Bits();
  const Extended a = Operands::Make(o.Sign(), e, high);
  const std::uint16_t sign = o.Sign();
  return {a, Operands::Make(sign, e - d, d >= 64 ? o.TailedSignificand(o.Between(1, 63)) : low)};
}

// Nearly equal magnitudes; with opposite effective signs the difference loses its high bits.
inline Pair Cancellation(Operands& o, bool same_sign) {
  const int e = o.Between(1, 32766);
  const std::uint64_t sig = o.Bits();
  const std::uint16_t sign = o.Sign();
  const std::uint64_t other =
      (o.Bits() & 1) != 0 ? sig ^ (o.Bits() >> o.Between(0, 63)) : sig + static_cast<std::uint64_t>(o.Between(-3, 3));
  const int e2 = (o.Bits() & 3) == 0 ? e - 1 : e;
  return {Operands::Make(sign, e, sig),
          Operands::Make(same_sign ? sign : sign ^ 0x8000, e2, (o.Bits() & 3) == 0 ? ~other : other)};
}

// Odd factors whose product has exactly 65 bits: an exact tie, in the normal range, or
// scaled into the subnormal range.
inline Pair ProductTie(Operands& o) {
  std::uint64_t p;
  std::uint64_t q;
  do {
    const int j = o.Between(2, 63);
    p = (o.Bits() >> (64 - j)) | (std::uint64_t{1} << (j - 1)) | 1;
    q = (o.Bits() >> (j - 2)) | (std::uint64_t{1} << (65 - j)) | 1;
  } while ((static_cast<unsigned __int128>(p) * q) >> 64 != 1);
  const int e = (o.Bits() & 1) != 0 ? o.Between(200, 32500) : o.Between(-70, 10);
  const int ea = o.Between(std::max(1, e + kBias - 32765), std::min(32766, e + kBias - 1));
  return {Operands::Make(o.Sign(), ea, p << std::countl_zero(p)),
          Operands::Make(o.Sign(), e - ea + kBias, q << std::countl_zero(q))};
}

// A number scaled into the subnormal range, its tail at the place where the result is
// rounded. The factor is a power of two, which keeps the tail, or just off one, which
// puts nonzero bits below it: 2^k (1 + 2^-63), or for a divisor 2^k (2 - 2^-63).
inline Pair SubnormalScaling(Operands& o, bool divide) {
  const int shift = o.Between(1, 64);  // of the result's significand, below the normal range
  const int ea = o.Between(1, 16000);
  const int k = 1 - shift - ea;
  const std::uint16_t sign = o.Sign();
  const Extended a = Operands::Make(sign, ea, o.TailedSignificand(std::min(shift, 63)));
  const bool exact = (o.Bits() & 1) != 0;
  if (!divide) return {a, Operands::Make(o.Sign(), kBias + k, exact ? 0 : 1)};
  return {a, Operands::Make(o.Sign(), kBias - k - (exact ? 0 : 1), exact ? 0 : ~std::uint64_t{0})};
}

// Dividends near the bottom of the range over powers of two and small divisors.
inline Pair SubnormalQuotient(Operands& o) {
  const int e = o.Between(1, 130);
  const std::uint64_t divisor = (o.Bits() & 1) != 0 ? 0 : (std::uint64_t{1} << 62) >> o.Between(0, 5);
  const Extended a = o.Tailed(e, e);
  const std::uint16_t sign = o.Sign();
  return {a, Operands::Make(sign, kBias + o.Between(0, 80), divisor)};
}

// Squares of 32-bit numbers and their neighbours: exact roots and roots just off them
// (b unused).
inline Pair SquareNeighbours(Operands& o) {
  const std::uint64_t r = (o.Bits() >> 32) | (std::uint64_t{1} << 31);
  const std::uint64_t square = r * r + static_cast<std::uint64_t>(o.Between(-1, 1));
  return {Operands::Make(0, o.Between(1, 32766), square << std::countl_zero(square)), Extended()};
}

#if defined(__x86_64__)
// The x87 unit's own numbers: long double holds the same ten bytes.
inline long double ToX87(Extended x) {
  long double h = 0;
  const std::uint64_t sig = x.significand();
  const std::uint16_t se = x.sign_exponent();
  std::memcpy(&h, &sig, 8);
  std::memcpy(reinterpret_cast<char*>(&h) + 8, &se, 2);
  return h;
}

inline Extended FromX87(long double h) {
  std::uint64_t sig;
  std::uint16_t se;
  std::memcpy(&sig, &h, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&h) + 8, 2);
  return X(se, sig);
}
#endif

}  // namespace kelvane::testing
