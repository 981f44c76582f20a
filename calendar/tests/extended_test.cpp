#include "calendar/extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "calendar/julian_date.h"
#include "calendar/wide_arithmetic.h"

namespace kelvane {
namespace {

constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
constexpr int kBias = 16383;

constexpr Extended X(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromBits(sign_exponent, significand);
}
// 2^k times 1 + fraction / 2^63.
constexpr Extended Pow2(int k, std::uint64_t fraction = 0) {
  return X(static_cast<std::uint16_t>(kBias + k), kTop | fraction);
}

constexpr Extended kOne = Pow2(0);
constexpr Extended kMax = X(0x7FFE, ~std::uint64_t{0});
constexpr Extended kInf = X(0x7FFF, kTop);
constexpr Extended kNaN = X(0xFFFF, 0xC000000000000000);
constexpr Extended kMinNormal = X(0x0001, kTop);
constexpr Extended kMinSubnormal = X(0x0000, 1);

std::string HexDigits(std::uint64_t v, int width) {
  char buf[20];
  const auto end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  std::string digits(buf, end);
  return std::string(width > static_cast<int>(digits.size()) ? width - digits.size() : 0, '0') + digits;
}

std::string Hex(Extended x) {
  return HexDigits(x.sign_exponent(), 4) + ":" + HexDigits(x.significand(), 16);
}

bool IsNaN(Extended x) { return !(x == x); }

// The same bits, or NaN for NaN: payloads are not compared.
::testing::AssertionResult Same(Extended actual, Extended expected) {
  if (IsNaN(actual) && IsNaN(expected)) return ::testing::AssertionSuccess();
  if (actual.sign_exponent() == expected.sign_exponent() && actual.significand() == expected.significand()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Hex(actual) << ", expected " << Hex(expected);
}

TEST(calendar, ExtendedArithmeticRoundsOnceToNearestEven) {
  struct Case {
    const char* what;
    char op;  // + - * / or r: Sqrt(a)
    Extended a;
    Extended b;
    Extended expected;
  };
  const Case cases[] = {
      {"half an ulp above 1 ties to even 1", '+', kOne, Pow2(-64), kOne},
      {"half an ulp above an odd significand rounds up", '+', Pow2(0, 1), Pow2(-64), Pow2(0, 2)},
      {"a bit beyond the tie rounds up", '+', kOne, Pow2(-64, 1), Pow2(0, 1)},
      {"carry into the next binade", '+', X(0x3FFF, ~std::uint64_t{0}), Pow2(-64), Pow2(1)},
      {"a far smaller subtrahend leaves 1", '-', kOne, Pow2(-200), kOne},
      {"below 1 the tie is at half the spacing: even 1", '-', kOne, Pow2(-65), kOne},
      {"below 1, past the tie: 1 - 2^-64", '-', kOne, X(kBias - 65, 0xC000000000000000), X(0x3FFE, ~std::uint64_t{0})},
      {"exact cancellation gives +0", '-', Pow2(5, 77), Pow2(5, 77), X(0, 0)},
      {"-x + x gives +0", '+', -Pow2(5, 77), Pow2(5, 77), X(0, 0)},
      {"-0 + -0 stays -0", '+', X(0x8000, 0), X(0x8000, 0), X(0x8000, 0)},
      {"-0 - +0 is -0", '-', X(0x8000, 0), X(0, 0), X(0x8000, 0)},
      {"largest finite plus half an ulp overflows", '+', kMax, X(0x7FFE - 64, kTop), kInf},
      {"largest finite times 2 overflows", '*', -kMax, Pow2(1), -kInf},
      {"subnormals add up to the smallest normal", '+', X(0, kTop - 1), kMinSubnormal, kMinNormal},
      {"smallest normal minus the smallest subnormal", '-', kMinNormal, kMinSubnormal, X(0, kTop - 1)},
      {"cancellation into the subnormal range", '-', X(1, kTop | 5), kMinNormal, X(0, 5)},
      {"half the smallest normal is subnormal", '*', kMinNormal, Pow2(-1), X(0, kTop >> 1)},
      {"half the smallest subnormal ties to 0", '*', kMinSubnormal, Pow2(-1), X(0, 0)},
      {"three halves of it tie to 2", '*', X(0, 3), Pow2(-1), X(0, 2)},
      {"a subnormal quotient ties to even", '/', X(1, kTop | 1), Pow2(1), X(0, kTop >> 1)},
      {"a subnormal quotient ties up", '/', X(1, kTop | 3), Pow2(1), X(0, (kTop >> 1) + 2)},
      {"a subnormal times a large number", '*', kMinSubnormal, Pow2(16383), Pow2(-62)},
      {"(2^32 + 1)^2 needs 65 bits: ties to even", '*', Pow2(32, 1u << 31), Pow2(32, 1u << 31), Pow2(64, 1ull << 32)},
      {"-0 times a number", '*', X(0x8000, 0), Pow2(3), X(0x8000, 0)},
      {"0 times infinity is NaN", '*', X(0, 0), kInf, kNaN},
      {"infinity minus infinity is NaN", '-', kInf, kInf, kNaN},
      {"NaN goes through", '+', kNaN, kOne, kNaN},
      {"1/3", '/', kOne, Pow2(1, 1ull << 62), X(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
      {"2/3", '/', Pow2(1), Pow2(1, 1ull << 62), X(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
      {"-1/0 is -infinity", '/', -kOne, X(0, 0), -kInf},
      {"0/0 is NaN", '/', X(0, 0), X(0, 0), kNaN},
      {"a number over infinity is 0", '/', -kOne, kInf, X(0x8000, 0)},
      {"largest over smallest subnormal overflows", '/', kMax, kMinSubnormal, kInf},
      {"sqrt(2)", 'r', Pow2(1), {}, X(0x3FFF, 0xB504F333F9DE6484)},
      {"sqrt(3)", 'r', Pow2(1, 1ull << 62), {}, X(0x3FFF, 0xDDB3D742C265539E)},
      {"sqrt(4) is exact", 'r', Pow2(2), {}, Pow2(1)},
      {"sqrt of the smallest subnormal", 'r', kMinSubnormal, {}, X(0x1FE0, 0xB504F333F9DE6484)},
      {"sqrt of the largest finite", 'r', kMax, {}, X(0x5FFE, ~std::uint64_t{0})},
      {"sqrt(-0) is -0", 'r', X(0x8000, 0), {}, X(0x8000, 0)},
      {"sqrt(-1) is NaN", 'r', -kOne, {}, kNaN},
  };
  for (const Case& c : cases) {
    Extended actual;
    switch (c.op) {
      case '+': actual = c.a + c.b; break;
      case '-': actual = c.a - c.b; break;
      case '*': actual = c.a * c.b; break;
      case '/': actual = c.a / c.b; break;
      default: actual = Sqrt(c.a); break;
    }
    EXPECT_TRUE(Same(actual, c.expected)) << c.what;
  }
}

TEST(calendar, ExtendedNarrowsToDoubleAndSingleInOneRounding) {
  struct Case {
    const char* what;
    Extended x;
    std::uint64_t expected;
  };
  const Case to_double[] = {
      {"tie at 53 bits stays even", Pow2(0, 0x400), 0x3FF0000000000000},
      {"tie at 53 bits rounds up to even", Pow2(0, 0xC00), 0x3FF0000000000002},
      {"the last extended bit breaks the tie", Pow2(0, 0x401), 0x3FF0000000000001},
      {"just under half an ulp above the largest double", X(0x43FE, 0xFFFFFFFFFFFFFBFF), 0x7FEFFFFFFFFFFFFF},
      {"half an ulp above the largest double overflows", X(0x43FE, 0xFFFFFFFFFFFFFC00), 0x7FF0000000000000},
      {"1.5 times the smallest subnormal ties to 2", Pow2(-1074, 1ull << 62), 0x0000000000000002},
      {"half the smallest subnormal ties to 0", Pow2(-1075), 0x0000000000000000},
      {"just above that half", Pow2(-1075, 1), 0x0000000000000001},
      {"rounds up into the smallest normal", X(kBias - 1023, ~std::uint64_t{0}), 0x0010000000000000},
      {"an extended subnormal keeps its sign at 0", X(0x8000, 1), 0x8000000000000000},
      {"infinity", -kInf, 0xFFF0000000000000},
  };
  for (const Case& c : to_double) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(c.x.ToDouble()), c.expected) << c.what;
  }
  const Case to_single[] = {
      // Through double, 1 + 2^-24 + 2^-60 would first become 1 + 2^-24, then tie to 1.
      {"rounds once, not through double", Pow2(0, (1ull << 39) | 8), 0x3F800001},
      {"tie at 24 bits stays even", Pow2(0, 1ull << 39), 0x3F800000},
      {"1.5 times the smallest subnormal ties to 2", Pow2(-149, 1ull << 62), 0x00000002},
      {"just under half an ulp above the largest single", X(0x407E, 0xFFFFFF7FFFFFFFFF), 0x7F7FFFFF},
      {"half an ulp above the largest single overflows", X(0x407E, 0xFFFFFF8000000000), 0x7F800000},
      {"1582.1004 in single", X(0x4009, 0xC5C3367A0F9096BC), 0x44C5C336},
  };
  for (const Case& c : to_single) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(c.x.ToFloat()), c.expected) << c.what;
  }
  EXPECT_TRUE(IsNaN(Extended(kNaN.ToDouble())));
  EXPECT_TRUE(IsNaN(Extended(kNaN.ToFloat())));
}

TEST(calendar, ExtendedHoldsDoublesSinglesAndIntegersExactly) {
  struct Case {
    const char* what;
    Extended actual;
    Extended expected;
  };
  const Case cases[] = {
      {"smallest subnormal double", Extended(std::bit_cast<double>(std::uint64_t{1})), Pow2(-1074)},
      {"largest subnormal double", Extended(std::bit_cast<double>(0x000FFFFFFFFFFFFFull)), X(kBias - 1023, 0xFFFFFFFFFFFFF000)},
      {"largest double", Extended(std::numeric_limits<double>::max()), X(0x43FE, 0xFFFFFFFFFFFFF800)},
      {"-0.0", Extended(-0.0), X(0x8000, 0)},
      {"-infinity", Extended(-std::numeric_limits<double>::infinity()), -kInf},
      {"NaN", Extended(std::numeric_limits<double>::quiet_NaN()), kNaN},
      {"smallest subnormal single", Extended(std::bit_cast<float>(std::uint32_t{1})), Pow2(-149)},
      {"0.1f", Extended(0.1f), X(0x3FFB, 0xCCCCCD0000000000)},
      {"-1.5f", Extended(-1.5f), -Pow2(0, 1ull << 62)},
      {"most negative int64", Extended(std::numeric_limits<std::int64_t>::min()), -Pow2(63)},
      {"largest int64", Extended(std::numeric_limits<std::int64_t>::max()), Pow2(62, kTop - 2)},
      {"-1", Extended(-1), -kOne},
      {"0 is +0", Extended(0), X(0, 0)},
  };
  for (const Case& c : cases) EXPECT_TRUE(Same(c.actual, c.expected)) << c.what;
}

TEST(calendar, ExtendedCutsTowardZero) {
  struct TruncCase {
    Extended x;
    std::int32_t expected;
  };
  constexpr std::int32_t kIndefinite = std::numeric_limits<std::int32_t>::min();
  const TruncCase truncs[] = {
      {Extended(-2.5), -2},           {Extended(0.999), 0},
      {Extended(-0.999), 0},          {Extended(2147483647.75), 2147483647},
      {Extended(-2147483648.75), -2147483647 - 1},  // -2^31 itself, in range
      {Extended(2147483648.0), kIndefinite},        // beyond: the integer indefinite
      {Extended(-2147483649.0), kIndefinite},
      {kNaN, kIndefinite},            {kMinSubnormal, 0},
  };
  for (const TruncCase& c : truncs) EXPECT_EQ(c.x.TruncToInt32(), c.expected) << Hex(c.x);

  struct IntCase {
    Extended x;
    Extended expected;
  };
  const IntCase ints[] = {
      {Extended(-0.5), X(0x8000, 0)},
      {Extended(2.75), Pow2(1)},
      {Extended(-1721423.25), Extended(-1721423.0)},
      {X(0x403D, ~std::uint64_t{0}), X(0x403D, ~std::uint64_t{1})},  // 2^63 - 1/2
      {Pow2(63, 1), Pow2(63, 1)},                                    // no fraction bits left
      {-kInf, -kInf},
  };
  for (const IntCase& c : ints) EXPECT_TRUE(Same(c.x.Int(), c.expected)) << Hex(c.x);
}

TEST(calendar, ExtendedComparesAsIeee) {
  struct Case {
    Extended a;
    Extended b;
    std::partial_ordering expected;
  };
  const Case cases[] = {
      {X(0x8000, 0), X(0, 0), std::partial_ordering::equivalent},
      {kNaN, kNaN, std::partial_ordering::unordered},
      {kOne, kNaN, std::partial_ordering::unordered},
      {kMinSubnormal, X(0x8000, 0), std::partial_ordering::greater},
      {-kMinSubnormal, X(0, 0), std::partial_ordering::less},
      {kMinNormal, X(0, kTop - 1), std::partial_ordering::greater},
      {-Pow2(1), -kOne, std::partial_ordering::less},
      {-kInf, -kMax, std::partial_ordering::less},
      {Pow2(0, 1), kOne, std::partial_ordering::greater},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.expected) << Hex(c.a) << " <=> " << Hex(c.b);
    EXPECT_EQ(c.a == c.b, c.expected == std::partial_ordering::equivalent) << Hex(c.a) << " == " << Hex(c.b);
  }
}

// The constants are the nearest extended numbers to their values; the long double
// literals on x86-64 are rounded by the compiler, independently of Extended.
TEST(calendar, ConstantsAreNearestExtended) {
  EXPECT_TRUE(Same(C0, X(0x3FF9, 0x8EFA351294E9C8AE)));
  EXPECT_TRUE(Same(kGauss, X(0x3FF9, 0x8CEB6A8D35B4CD0F)));
#if defined(__x86_64__)
  const auto bits = [](long double h) {
    std::uint64_t sig;
    std::uint16_t se;
    std::memcpy(&sig, &h, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&h) + 8, 2);
    return X(se, sig);
  };
  EXPECT_TRUE(Same(C0, bits(0.01745329251994329576923690768488612713442871888541725456L)));  // pi/180
  EXPECT_TRUE(Same(kGauss, bits(0.01720209895L)));
#endif
}

std::uint64_t DiffCount() {
  const char* text = std::getenv("KELVANE_DIFF_COUNT");
  std::uint64_t count = 20000;
  if (text != nullptr) std::from_chars(text, text + std::strlen(text), count);
  return count;
}

// Collects the first few mismatches of a run of random cases.
class Mismatches {
 public:
  explicit Mismatches(std::string_view op) : op_(op) {}
  ~Mismatches() {
    EXPECT_EQ(count_, 0u) << op_ << ": " << count_ << " mismatches, the first:" << first_;
  }
  void Add(const std::string& text) {
    if (count_++ < 5) first_ += "\n  " + text;
  }

 private:
  std::string op_;
  std::uint64_t count_ = 0;
  std::string first_;
};

TEST(calendar, WideProductAndQuotientAgreeInPortableForm) {
  using wide::DivPortable;
  using wide::MulPortable;
  constexpr std::uint64_t kAll = ~std::uint64_t{0};
  const wide::U128 p = MulPortable(kAll, kAll);
  EXPECT_EQ(p.hi, kAll - 1);
  EXPECT_EQ(p.lo, 1u);
  const wide::U128 q = MulPortable(0x100000001, 0xFFFFFFFF);
  EXPECT_EQ(q.hi, 0u);
  EXPECT_EQ(q.lo, kAll);
  // The largest quotient, and a divisor whose upper half misjudges both digits.
  const wide::QuotientRemainder largest = DivPortable(kAll - 1, kAll, kAll);
  EXPECT_EQ(largest.quotient, kAll);
  EXPECT_EQ(largest.remainder, kAll - 1);
  const wide::QuotientRemainder off = DivPortable(0x80000000FFFFFFFE, 0, 0x80000000FFFFFFFF);
  EXPECT_EQ(off.quotient, 0xFFFFFFFFFFFFFFFE);
  EXPECT_EQ(off.remainder, 0x1FFFFFFFEu);

#if defined(__SIZEOF_INT128__)
  std::mt19937_64 rng(11);
  Mismatches mul("MulPortable"), div("DivPortable");
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    // Divisors with runs of ones or zeros in either half push the digit estimates off.
    const std::uint64_t masks[] = {kAll, 0xFFFFFFFF00000000, 0x00000000FFFFFFFF, 0x80000000FFFFFFFF};
    const std::uint64_t a = rng() | (n % 2 == 0 ? masks[n / 2 % 4] : 0);
    const std::uint64_t b = rng() >> (n % 64);
    const wide::U128 pp = MulPortable(a, b), pn = wide::MulNative(a, b);
    if (pp.hi != pn.hi || pp.lo != pn.lo) mul.Add(HexDigits(a, 16) + " * " + HexDigits(b, 16));
    const std::uint64_t d = a | kTop;
    const std::uint64_t hi = n % 3 == 0 ? d - 1 - (rng() >> (n % 64)) : rng() % d;
    const std::uint64_t lo = rng();
    const wide::QuotientRemainder qp = DivPortable(hi, lo, d), qn = wide::DivNative(hi, lo, d);
    if (qp.quotient != qn.quotient || qp.remainder != qn.remainder) {
      div.Add(HexDigits(hi, 16) + HexDigits(lo, 16) + " / " + HexDigits(d, 16));
    }
  }
#endif
}

#if defined(__x86_64__)
// The hardware check: every operation against the x87 unit's long double, bit for bit, on
// KELVANE_DIFF_COUNT random cases per operation (20000 unless set).

long double ToX87(Extended x) {
  long double h = 0;
  const std::uint64_t sig = x.significand();
  const std::uint16_t se = x.sign_exponent();
  std::memcpy(&h, &sig, 8);
  std::memcpy(reinterpret_cast<char*>(&h) + 8, &se, 2);
  return h;
}

Extended FromX87(long double h) {
  std::uint64_t sig;
  std::uint16_t se;
  std::memcpy(&sig, &h, 8);
  std::memcpy(&se, reinterpret_cast<const char*>(&h) + 8, 2);
  return X(se, sig);
}

// Random operands: every kind of number, and the patterns where rounding goes wrong.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}

  std::uint64_t Bits() { return rng_(); }
  int Between(int low, int high) { return low + static_cast<int>(rng_() % static_cast<std::uint64_t>(high - low + 1)); }
  std::uint16_t Sign() { return (rng_() & 1) != 0 ? 0x8000 : 0; }

  // A canonical number of the given biased exponent and significand bits; exponents
  // below 1 give subnormals, 32767 infinity (sig 0) or NaN.
  static Extended Make(std::uint16_t sign, int exp, std::uint64_t sig) {
    if (exp <= 0) return X(sign, (sig & ~kTop) >> (-exp < 63 ? -exp : 63));
    if (exp >= 0x7FFF) return X(sign | 0x7FFF, kTop | sig);
    return X(static_cast<std::uint16_t>(sign | exp), kTop | sig);
  }

  // Any number: zeros, subnormals, normals, infinities and NaNs.
  Extended Any() {
    switch (Bits() % 16) {
      case 0: return X(Sign(), 0);
      case 1: return Make(Sign(), 0x7FFF, 0);
      case 2: return Make(Sign(), 0x7FFF, (Bits() >> 1) | 1);
      default: return Make(Sign(), static_cast<int>(Bits() & 0x7FFF), Bits());
    }
  }
  Extended Subnormal() { return X(Sign(), (Bits() >> 1) >> Between(0, 63)); }
  // Random high bits over a tail that ends a rounding question exactly: 10..0, 01..1,
  // 10..01 or 0..0, at a random position.
  std::uint64_t TailedSignificand() {
    const int t = Between(1, 63);
    const std::uint64_t half = std::uint64_t{1} << (t - 1);
    const std::uint64_t tails[] = {half, half - 1, half | 1, 0};
    return ((Bits() >> t) << t) | tails[Bits() % 4];
  }
  Extended Tailed(int low, int high) { return Make(Sign(), Between(low, high), TailedSignificand()); }
  Extended Normal(int low, int high) { return Make(Sign(), Between(low, high), Bits()); }
  // Huge or tiny: the ends of the exponent range.
  Extended Extreme() { return Tailed((Bits() & 1) != 0 ? 32700 : -64, (Bits() & 1) != 0 ? 32766 : 64); }

 private:
  std::mt19937_64 rng_;
};

using BinaryOp = std::function<Extended(Extended, Extended)>;
using HardwareOp = std::function<long double(long double, long double)>;
using PairSource = std::function<std::pair<Extended, Extended>(Operands&)>;

// Pairs of every kind for every operation; `special` adds the operation's own traps.
std::vector<PairSource> CommonPairs() {
  return {
      [](Operands& o) { return std::pair{o.Any(), o.Any()}; },
      [](Operands& o) { return std::pair{o.Subnormal(), (o.Bits() & 1) != 0 ? o.Subnormal() : o.Any()}; },
      [](Operands& o) { return std::pair{o.Tailed(1, 32766), o.Tailed(1, 32766)}; },
      [](Operands& o) {
        const int e = o.Between(200, 32500);
        return std::pair{o.Tailed(e - 70, e + 70), o.Tailed(e - 70, e + 70)};
      },
      [](Operands& o) { return std::pair{o.Extreme(), o.Extreme()}; },
      [](Operands& o) { return std::pair{o.Extreme(), o.Tailed(16383 - 200, 16383 + 200)}; },
  };
}

void CheckBinary(std::string_view name, std::uint64_t seed, const BinaryOp& ours, const HardwareOp& x87,
                 std::vector<PairSource> sources) {
  Operands o(seed);
  Mismatches mismatches(name);
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    const auto [a, b] = sources[n % sources.size()](o);
    const Extended mine = ours(a, b);
    const Extended theirs = FromX87(x87(ToX87(a), ToX87(b)));
    if (!Same(mine, theirs)) mismatches.Add(Hex(a) + " " + std::string(name) + " " + Hex(b) + " gave " + Hex(mine) + ", x87 " + Hex(theirs));
  }
}

// Sums near a tie: b's bits below a's last place are exactly half of it.
std::pair<Extended, Extended> AdditionTie(Operands& o) {
  const int e = o.Between(70, 32700);
  const int d = o.Between(1, 64);
  const std::uint64_t low = d == 64 ? 0 : ((o.Bits() >> d) << d) | (std::uint64_t{1} << (d - 1));
  return {Operands::Make(o.Sign(), e, o.Bits()), Operands::Make(o.Sign(), e - d, d == 64 ? 0 : low)};
}

// Nearly equal magnitudes of opposite effective sign: the difference loses its high bits.
std::pair<Extended, Extended> Cancellation(Operands& o, bool same_sign) {
  const int e = o.Between(1, 32766);
  const std::uint64_t sig = o.Bits();
  const std::uint16_t sign = o.Sign();
  const std::uint64_t other = (o.Bits() & 1) != 0 ? sig ^ (o.Bits() >> o.Between(0, 63)) : sig + o.Between(-3, 3);
  const int e2 = (o.Bits() & 3) == 0 ? e - 1 : e;
  return {Operands::Make(sign, e, sig), Operands::Make(same_sign ? sign : sign ^ 0x8000, e2, (o.Bits() & 3) == 0 ? ~other : other)};
}

TEST(calendar, ExtendedAddAndSubtractMatchX87) {
  auto add = CommonPairs();
  add.push_back(AdditionTie);
  add.push_back([](Operands& o) { return Cancellation(o, false); });
  CheckBinary("+", 1, [](Extended a, Extended b) { return a + b; }, [](long double a, long double b) { return a + b; }, add);
  auto sub = CommonPairs();
  sub.push_back(AdditionTie);
  sub.push_back([](Operands& o) { return Cancellation(o, true); });
  CheckBinary("-", 2, [](Extended a, Extended b) { return a - b; }, [](long double a, long double b) { return a - b; }, sub);
}

TEST(calendar, ExtendedMultiplyMatchesX87) {
  auto pairs = CommonPairs();
  // Odd factors whose product has exactly 65 bits: an exact tie, in the normal and
  // subnormal ranges.
  pairs.push_back([](Operands& o) {
    std::uint64_t p, q;
    do {
      const int j = o.Between(2, 63);
      p = (o.Bits() >> (64 - j)) | (std::uint64_t{1} << (j - 1)) | 1;
      q = (o.Bits() >> (j - 2)) | (std::uint64_t{1} << (65 - j)) | 1;
    } while (wide::MulNative(p, q).hi != 1);
    const int ep = 63 - std::countl_zero(p), eq = 63 - std::countl_zero(q);
    const int e = (o.Bits() & 1) != 0 ? o.Between(200, 32500) : o.Between(-70, 10);
    const int ea = o.Between(std::max(1, e + kBias - 32765), std::min(32766, e + kBias - 1));
    const int eb = e - ea + kBias;
    return std::pair{Operands::Make(o.Sign(), ea, p << (63 - ep)), Operands::Make(o.Sign(), eb, q << (63 - eq))};
  });
  CheckBinary("*", 3, [](Extended a, Extended b) { return a * b; }, [](long double a, long double b) { return a * b; }, pairs);
}

TEST(calendar, ExtendedDivideMatchesX87) {
  auto pairs = CommonPairs();
  // Powers of two and small divisors that take the quotient into the subnormal range.
  pairs.push_back([](Operands& o) {
    const int e = o.Between(1, 130);
    const std::uint64_t divisor = (o.Bits() & 1) != 0 ? 0 : (std::uint64_t{1} << 62) >> o.Between(0, 5);
    return std::pair{o.Tailed(e, e), Operands::Make(o.Sign(), kBias + o.Between(0, 80), divisor)};
  });
  CheckBinary("/", 4, [](Extended a, Extended b) { return a / b; }, [](long double a, long double b) { return a / b; }, pairs);
}

TEST(calendar, ExtendedSqrtMatchesX87) {
  auto pairs = CommonPairs();
  // Squares of 32-bit numbers and their neighbours: exact roots and roots just off them.
  pairs.push_back([](Operands& o) {
    const std::uint64_t r = (o.Bits() >> 32) | (std::uint64_t{1} << 31);
    const std::uint64_t square = r * r + static_cast<std::uint64_t>(o.Between(-1, 1));
    const int shift = std::countl_zero(square);
    return std::pair{Operands::Make(0, o.Between(1, 32766), (square << shift) & ~kTop), Extended()};
  });
  CheckBinary("sqrt", 5, [](Extended a, Extended) { return Sqrt(a); }, [](long double a, long double) { return std::sqrt(a); }, pairs);
}

TEST(calendar, ExtendedComparesLikeX87) {
  auto pairs = CommonPairs();
  pairs.push_back([](Operands& o) {
    const Extended a = o.Any();
    return std::pair{a, (o.Bits() & 1) != 0 ? a : -a};
  });
  pairs.push_back([](Operands& o) { return Cancellation(o, true); });
  Operands o(6);
  Mismatches mismatches("compare");
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    const auto [a, b] = pairs[n % pairs.size()](o);
    const long double ha = ToX87(a), hb = ToX87(b);
    const bool mine[] = {a == b, a != b, a < b, a <= b, a > b, a >= b};
    const bool theirs[] = {ha == hb, ha != hb, ha < hb, ha <= hb, ha > hb, ha >= hb};
    if (std::memcmp(mine, theirs, sizeof mine) != 0) mismatches.Add(Hex(a) + " <=> " + Hex(b));
  }
}

TEST(calendar, ExtendedConversionsMatchX87) {
  Operands o(7);
  Mismatches from_double("from double"), from_float("from float"), from_int("from int64");
  Mismatches to_double("to double"), to_float("to float"), trunc("TruncToInt32"), whole("Int");
  const auto narrowing_source = [&o](std::uint64_t n, int low, int high) {
    switch (n % 4) {
      case 0: return o.Any();
      case 1: return o.Tailed(low, high);
      case 2: return o.Tailed(kBias - 2, kBias + 2);
      default: return o.Subnormal();
    }
  };
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    const std::uint64_t bits = o.Bits();
    // Doubles and singles of every kind: the exponent field is all zeros or ones at times.
    const std::uint64_t dbits = n % 3 == 0 ? bits & 0x800FFFFFFFFFFFFF : n % 3 == 1 ? bits | 0x7FF0000000000000 : bits;
    const double d = std::bit_cast<double>(n % 5 == 4 ? bits : dbits);
    if (!Same(Extended(d), FromX87(d))) from_double.Add(HexDigits(dbits, 16));
    const auto fbits = static_cast<std::uint32_t>(n % 3 == 0 ? bits & 0x807FFFFF : n % 3 == 1 ? bits | 0x7F800000 : bits);
    const float f = std::bit_cast<float>(fbits);
    if (!Same(Extended(f), FromX87(f))) from_float.Add(HexDigits(fbits, 8));
    const auto i = static_cast<std::int64_t>(bits) >> o.Between(0, 63);
    if (!Same(Extended(i), FromX87(static_cast<long double>(i)))) from_int.Add(HexDigits(static_cast<std::uint64_t>(i), 16));

    const Extended xd = narrowing_source(n, kBias - 1100, kBias + 1030);
    const double md = xd.ToDouble(), hd = static_cast<double>(ToX87(xd));
    if (!Same(Extended(md), Extended(hd))) to_double.Add(Hex(xd));
    const Extended xf = narrowing_source(n, kBias - 155, kBias + 130);
    const float mf = xf.ToFloat(), hf = static_cast<float>(ToX87(xf));
    if (!Same(Extended(mf), Extended(hf))) to_float.Add(Hex(xf));

    const Extended xi = o.Tailed(kBias - 2, kBias + 30);
    if (xi.TruncToInt32() != static_cast<std::int32_t>(ToX87(xi))) trunc.Add(Hex(xi));
    const Extended xw = n % 2 == 0 ? o.Any() : o.Tailed(kBias - 2, kBias + 66);
    if (!Same(xw.Int(), FromX87(std::trunc(ToX87(xw))))) whole.Add(Hex(xw));
  }
}

#endif  // __x86_64__

}  // namespace
}  // namespace kelvane
