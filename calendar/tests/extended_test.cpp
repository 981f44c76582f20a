/*
 * Checks the arithmetic, conversions, truncation and comparison of Extended bit for bit. The first
 * tests walk tables of hand-picked edge cases and pin each result as a bit pattern, reporting a
 * failure by the case's description or operand bits. The last one draws 20000 operand pairs from a
 * seeded generator, folds the results into a single hash and compares it with a pinned value. On
 * x86-64 the same pairs also run through the hardware's long double, which must reach that same
 * hash. The hash depends on order, so the seed, the list of pair sources and the sequence of Add
 * calls belong together with the pinned number.
 */
#include "calendar/extended.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <random>

#include "calendar/julian_date.h"
#include "calendar/tests/extended_test_support.h"

namespace kelvane::testing {
namespace {

constexpr Extended kOne = Pow2(0);
// Largest finite number: 0x7FFE is the last exponent below the one for infinity and NaN, and every
// significand bit is set.
constexpr Extended kMax = X(0x7FFE, ~std::uint64_t{0});
constexpr Extended kInf = X(0x7FFF, kTop);
// Sign and payload do not matter where this is an expected value, since Same accepts any NaN for a
// NaN.
constexpr Extended kNaN = X(0xFFFF, 0xC000000000000000);
constexpr Extended kMinNormal = X(0x0001, kTop);
// One unit in the last place of the subnormal range, 2^-16445; kMinNormal is 2^63 of these units.
constexpr Extended kMinSubnormal = X(0x0000, 1);

TEST(Calendar, ExtendedArithmeticRoundsOnceToNearestEven) {
  struct Case {
    const char* what;
    // For r the operand b is ignored, and the table passes {} for it, which is +0.
    char op;  // + - * / or r: Sqrt(a)
    Extended a;
    Extended b;
    // Compared by bits, so a zero of the wrong sign fails here although == would accept it.
    Extended expected;
  };
  // Pow2(0, n) is 1 + n * 2^-63, so 2^-64 is half a place above 1: 1 + 2^-64 ties down to the even
  // 1, while 1 + 2^-63 + 2^-64 ties up to n = 2. Below 1 the places are half as wide, which moves
  // the tie to 2^-65. In the 65-bit product, 2^64 + 2^33 + 1, the places are 2 wide, so the final
  // 1 is a tie and drops. Exponent 0 counts units of kMinSubnormal: half of 3 units is 1.5 and
  // ties to 2.
  const Case cases[] = {
      {"half an ulp above 1 ties to even 1", '+', kOne, Pow2(-64), kOne},
      {"half an ulp above an odd significand rounds up", '+', Pow2(0, 1), Pow2(-64), Pow2(0, 2)},
      {"a bit beyond the tie rounds up", '+', kOne, Pow2(-64, 1), Pow2(0, 1)},
      {"carry into the next binade", '+', X(0x3FFF, ~std::uint64_t{0}), Pow2(-64), Pow2(1)},
      {"a far smaller subtrahend leaves 1", '-', kOne, Pow2(-200), kOne},
      {"below 1 the tie is at half the spacing: even 1", '-', kOne, Pow2(-65), kOne},
      {"below 1, past the tie: 1 - 2^-64", '-', kOne, X(kBias - 65, 0xC000000000000000), X(0x3FFE, ~std::uint64_t{0})},
      {"a borrow from far below: 1 - 2^-65 (1 + 2^-63)", '-', kOne, X(kBias - 65, kTop | 1), X(0x3FFE, ~std::uint64_t{0})},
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
      {"just above half of it rounds up", '*', X(1, kTop | 1), X(kBias - 65, ~std::uint64_t{0}), kMinSubnormal},
      {"rounds up out of the subnormal range", '*', kMinNormal, X(0x3FFE, ~std::uint64_t{0}), kMinNormal},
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

TEST(Calendar, ExtendedNarrowsToDoubleAndSingleInOneRounding) {
  struct Case {
    const char* what;
    Extended x;
    // The bits of the narrowed result: all 64 for a double, the low 32 for a single.
    std::uint64_t expected;
  };
  // A double keeps 53 of the 64 significand bits, so the low 11 are rounded away and 0x400 is
  // exactly half a place. 0xC00 is one and a half places and ties to 2, the even neighbour; 0x401
  // is just over half and gives 1. At the top of the range a tie goes up as well, because the
  // largest double has an odd significand, and the carry ends in infinity.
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
  // A single drops 40 bits, so the tie sits at 2^39. For 1582.1004 the dropped bits begin with
  // 0x7A, below the half at 0x80, and the kept 0xC5C336 stays.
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
  // The tables pin no NaN bits, so only NaN-ness is checked; widening the result back is needed
  // because IsNaN takes an Extended.
  EXPECT_TRUE(IsNaN(Extended(kNaN.ToDouble())));
  EXPECT_TRUE(IsNaN(Extended(kNaN.ToFloat())));
}

TEST(Calendar, ExtendedHoldsDoublesSinglesAndIntegersExactly) {
  struct Case {
    const char* what;
    Extended actual;
    Extended expected;
  };
  // Subnormal inputs become normal by shifting out their leading zeros. The largest subnormal
  // double has 52 one bits, is shifted left by 12 and gets exponent 16383 - 1023. The most
  // negative int64 has magnitude 2^63, which needs no shift and has no positive int64 counterpart.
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

TEST(Calendar, ExtendedCutsTowardZero) {
  struct TruncCase {
    Extended x;
    std::int32_t expected;
  };
  // Also the proper result for inputs that cut to -2^31. The fraction goes before the range is
  // judged, so -2147483648.75 is in range and -2147483649 is not.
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
  // A negative fraction leaves -0, not +0. With exponent 0x403D the last significand bit is worth
  // 1/2, so cutting 2^63 - 1/2 clears just that bit, where rounding to nearest would reach 2^63.
  // From 2^63 upward the last bit is worth at least 1 and the number comes back unchanged.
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

TEST(Calendar, ExtendedComparesAsIeee) {
  struct Case {
    Extended a;
    Extended b;
    std::partial_ordering expected;
  };
  // The subnormal kTop - 1 and kMinNormal are direct neighbours, which checks the order across the
  // change of exponent. With negative operands the larger magnitude is the lesser number.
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
    // Equality has to agree with the ordering: an unordered pair is not equivalent, so a NaN must
    // differ even from itself.
    EXPECT_EQ(c.a == c.b, c.expected == std::partial_ordering::equivalent) << Hex(c.a) << " == " << Hex(c.b);
  }
}

// The constants are the nearest extended numbers to their values; the long double
// literals on x86-64 are rounded by the compiler, independently of Extended.
// The constants are the nearest extended numbers to their values; on x86-64 the long
// double literals are rounded by the compiler, independently of Extended.
TEST(Calendar, ConstantsAreNearestExtended) {
  EXPECT_TRUE(Same(C0, X(0x3FF9, 0x8EFA351294E9C8AE)));
  EXPECT_TRUE(Same(kGauss, X(0x3FF9, 0x8CEB6A8D35B4CD0F)));
#if defined(__x86_64__)
  // The L suffix is essential: a plain literal would be rounded to the 53 bits of a double and
  // lose the low bits of the significand.
  EXPECT_TRUE(Same(C0, FromX87(0.01745329251994329576923690768488612713442871888541725456L)));  // pi/180
  EXPECT_TRUE(Same(kGauss, FromX87(0.01720209895L)));
#endif
}

// Folds results into an FNV-1a hash; every NaN counts alike.
class ResultHash {
 public:
  // Bytes are taken by shifting, lowest first, so the hash does not depend on the machine's byte
  // order. The product wraps modulo 2^64, as FNV-1a requires.
  void Add(std::uint64_t word) {
    for (int i = 0; i < 8; ++i) {
      value_ = (value_ ^ ((word >> (8 * i)) & 0xFF)) * 0x100000001B3;
    }
  }
  void Add(Extended x) {
    if (IsNaN(x)) x = kNaN;
    // Puts the sign and exponent over the top 16 significand bits to make one word; 1 becomes
    // 0xBFFF000000000000.
    Add((std::uint64_t{x.sign_exponent()} << 48) ^ x.significand());
  }
  void Add(double d) { Add(d != d ? 0x7FF8000000000000 : std::bit_cast<std::uint64_t>(d)); }
  // The explicit 64-bit type selects the word overload. A bare 32-bit value would be ambiguous
  // between the integer, double and float overloads.
  void Add(float f) { Add(std::uint64_t{f != f ? 0x7FC00000 : std::bit_cast<std::uint32_t>(f)}); }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xCBF29CE484222325;
};

// One fixed stream of operands through every operation, hashed: the pinned value is the
// hash of the x87 unit's results, so every platform must give the x87's bits. A change to
// the stream needs a new value, the x87 hash of an x86-64 run.
TEST(Calendar, ExtendedGivesTheX87BitsOnEveryPlatform) {
  constexpr std::uint64_t kX87Hash = 0x1994E09D7B79210D;
  // The position in this list decides which source serves which n, so adding, removing or
  // reordering sources changes the hash.
  auto pairs = CommonPairs();
  for (const PairSource& source : {PairSource(AdditionTie), PairSource(ProductTie), PairSource(SubnormalQuotient),
                                   PairSource(SquareNeighbours)}) {
    pairs.push_back(source);
  }
  // Opposite signs make a + b the cancelling operation, while a - b adds the magnitudes.
  pairs.push_back([](Operands& o) { return Cancellation(o, false); });
  pairs.push_back([](Operands& o) { return SubnormalScaling(o, false); });
  // With true the second operand is a divisor, so a / b lands in the subnormal range; the source
  // before it does this through a * b.
  pairs.push_back([](Operands& o) { return SubnormalScaling(o, true); });

  Operands o(12);
  ResultHash mine;
#if defined(__x86_64__)
  ResultHash x87;
#endif
  for (int n = 0; n < 20000; ++n) {
    // The 13 sources take turns: the first six supply 1539 pairs each, the other seven 1538.
    const auto [a, b] = pairs[static_cast<std::size_t>(n) % pairs.size()](o);
    // The order sum, difference, product, quotient, root, whole part must match the hardware loop
    // below. The unary operations use a alone.
    for (const Extended r : {a + b, a - b, a * b, a / b, Sqrt(a), a.Int()}) mine.Add(r);
    mine.Add(a.ToDouble());
    mine.Add(a.ToFloat());
    // The cast extends the sign, so -1 is hashed as 64 one bits; the hardware branch casts in the
    // same way.
    mine.Add(static_cast<std::uint64_t>(a.TruncToInt32()));
    const std::partial_ordering order = a <=> b;
    // Codes less, equal, greater and unordered as 0, 1, 2 and 3. An unordered result fails all
    // three tests and falls through to 3.
    mine.Add(std::uint64_t{order < 0 ? 0u : order > 0 ? 2u : order == 0 ? 1u : 3u});
#if defined(__x86_64__)
    const long double ha = ToX87(a), hb = ToX87(b);
    for (const long double r : {ha + hb, ha - hb, ha * hb, ha / hb, std::sqrt(ha), std::trunc(ha)}) x87.Add(FromX87(r));
    x87.Add(static_cast<double>(ha));
    x87.Add(static_cast<float>(ha));
    // Decided before the cast, because converting an out-of-range value to an integer is undefined
    // in C++. Both bounds are exclusive, as values between them cut into range, and NaN fails both
    // comparisons and so takes the indefinite value.
    const bool in_range = ha > -2147483649.0L && ha < 2147483648.0L;
    x87.Add(static_cast<std::uint64_t>(in_range ? static_cast<std::int32_t>(ha) : std::numeric_limits<std::int32_t>::min()));
    x87.Add(std::uint64_t{ha < hb ? 0u : ha > hb ? 2u : ha == hb ? 1u : 3u});
#endif
  }
  EXPECT_EQ(mine.value(), kX87Hash);
#if defined(__x86_64__)
  // Tells the causes apart: if only the check above fails, Extended differs from the hardware; if
  // both fail with the same value, the stream or the pinned number has changed.
  EXPECT_EQ(x87.value(), kX87Hash);
#endif
}

}  // namespace
}  // namespace kelvane::testing
