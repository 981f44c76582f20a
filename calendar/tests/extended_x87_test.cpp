// Extended against the x87 unit's long double, bit for bit, on KELVANE_DIFF_COUNT random
// cases per operation (100000 unless set). x86-64 only.

#if defined(__x86_64__)

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "calendar/extended.h"
#include "calendar/tests/extended_test_support.h"

namespace kelvane::testing {
namespace {

// Sources take turns by n: with 100000 cases and 8 sources, each supplies 12500 pairs. The list
// must not be empty, since its size divides n. The x87 result is brought back to Extended so that
// Same compares two values of one type, and the loop goes on after a mismatch.
template <typename Ours, typename Theirs>
void CheckBinary(std::string_view name, std::uint64_t seed, Ours ours, Theirs x87, std::vector<PairSource> sources) {
  Operands o(seed);
  Mismatches mismatches(name);
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    const auto [a, b] = sources[n % sources.size()](o);
    const Extended mine = ours(a, b);
    const Extended theirs = FromX87(x87(ToX87(a), ToX87(b)));
    if (!Same(mine, theirs)) {
      mismatches.Add(Hex(a) + " " + std::string(name) + " " + Hex(b) + " gave " + Hex(mine) + ", x87 " + Hex(theirs));
    }
  }
}

TEST(Calendar, ExtendedAddAndSubtractMatchX87) {
  auto add = CommonPairs();
  add.push_back(AdditionTie);
  add.push_back([](Operands& o) { return Cancellation(o, false); });
  CheckBinary(
      "+", 1, [](Extended a, Extended b) { return a + b; }, [](long double a, long double b) { return a + b; }, add);
  // A fresh list, because Cancellation gets the opposite flag for subtraction.
  auto sub = CommonPairs();
  sub.push_back(AdditionTie);
  sub.push_back([](Operands& o) { return Cancellation(o, true); });
  CheckBinary(
      "-", 2, [](Extended a, Extended b) { return a - b; }, [](long double a, long double b) { return a - b; }, sub);
}

TEST(Calendar, ExtendedMultiplyMatchesX87) {
  auto pairs = CommonPairs();
  pairs.push_back(ProductTie);
  pairs.push_back([](Operands& o) { return SubnormalScaling(o, false); });
  CheckBinary(
      "*", 3, [](Extended a, Extended b) { return a * b; }, [](long double a, long double b) { return a * b; }, pairs);
}

TEST(Calendar, ExtendedDivideMatchesX87) {
  auto pairs = CommonPairs();
  pairs.push_back(SubnormalQuotient);
  pairs.push_back([](Operands& o) { return SubnormalScaling(o, true); });
  CheckBinary(
      "/", 4, [](Extended a, Extended b) { return a / b; }, [](long double a, long double b) { return a / b; }, pairs);
}

TEST(Calendar, ExtendedSqrtMatchesX87) {
  auto pairs = CommonPairs();
  pairs.push_back(SquareNeighbours);
  // A unary operation sent through the binary check: both lambdas ignore the second operand, which
  // is still drawn and shows up in a mismatch.
  CheckBinary(
      "sqrt", 5, [](Extended a, Extended) { return Sqrt(a); }, [](long double a, long double) { return std::sqrt(a); },
      pairs);
}

TEST(Calendar, ExtendedComparesLikeX87) {
  auto pairs = CommonPairs();
  pairs.push_back([](Operands& o) {
    const Extended a = o.Any();
    return Pair{a, (o.Bits() & 1) != 0 ? a : -a};  // equal, or -0 against +0
  });
  pairs.push_back([](Operands& o) { return Cancellation(o, true); });
  Operands o(6);
  Mismatches mismatches("compare");
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    const auto [a, b] = pairs[n % pairs.size()](o);
    const long double ha = ToX87(a), hb = ToX87(b);
    // Both arrays keep one order of operators, so memcmp finds any that differs. All six are
    // needed, as none follows from another when a NaN takes part: a < b and a >= b are then both
    // false, and only != is true.
    const bool mine[] = {a == b, a != b, a < b, a <= b, a > b, a >= b};
    const bool theirs[] = {ha == hb, ha != hb, ha < hb, ha <= hb, ha > hb, ha >= hb};
    if (std::memcmp(mine, theirs, sizeof mine) != 0) mismatches.Add(Hex(a) + " <=> " + Hex(b));
  }
}

TEST(Calendar, ExtendedConversionsMatchX87) {
  Operands o(7);
  Mismatches from_double("from double"), from_float("from float"), from_int("from int64");
  Mismatches to_double("to double"), to_float("to float"), trunc("TruncToInt32"), whole("Int");
  // Numbers to narrow: any, tailed within and around the target's range, near 1, subnormal.
  const auto narrowing = [&o](std::uint64_t n, int low, int high) {
    switch (n % 4) {
      case 0: return o.Any();
      case 1: return o.Tailed(low, high);
      case 2: return o.Tailed(kBias - 2, kBias + 2);
      default: return o.Subnormal();
    }
  };
  for (std::uint64_t n = 0; n < DiffCount(); ++n) {
    // Doubles and singles of every kind: at times the exponent field is all zeros or ones.
    const std::uint64_t bits = o.Bits();
    // Clearing the exponent field leaves zeros and subnormals, setting it gives infinities and
    // NaNs, and the remaining third stays as drawn.
    const std::uint64_t dbits = n % 3 == 0 ? bits & 0x800FFFFFFFFFFFFF : n % 3 == 1 ? bits | 0x7FF0000000000000 : bits;
    const double d = std::bit_cast<double>(dbits);
    if (!Same(Extended(d), FromX87(d))) from_double.Add(HexDigits(dbits, 16));
    const auto fbits = static_cast<std::uint32_t>(n % 3 == 0 ? bits & 0x807FFFFF : n % 3 == 1 ? bits | 0x7F800000 : bits);
    const float f = std::bit_cast<float>(fbits);
    if (!Same(Extended(f), FromX87(f))) from_float.Add(HexDigits(fbits, 8));
    // The shift spreads the magnitudes: one of 60 leaves -8 to 7, while unshifted bits would
    // nearly always give numbers of more than 50 bits.
    const auto i = static_cast<std::int64_t>(bits) >> o.Between(0, 63);
    if (!Same(Extended(i), FromX87(static_cast<long double>(i)))) from_int.Add(HexDigits(static_cast<std::uint64_t>(i), 16));

    // The window passes both ends of double, whose least subnormal is 2^-1074 and whose finite
    // values stay below 2^1024.
    const Extended xd = narrowing(n, kBias - 1100, kBias + 1030);
    // Both narrowed results are widened again, which loses nothing, so Same still sees a
    // difference in the last bit.
    if (!Same(Extended(xd.ToDouble()), Extended(static_cast<double>(ToX87(xd))))) to_double.Add(Hex(xd));
    // Likewise for single: least subnormal 2^-149, finite values below 2^128.
    const Extended xf = narrowing(n, kBias - 155, kBias + 130);
    if (!Same(Extended(xf.ToFloat()), Extended(static_cast<float>(ToX87(xf))))) to_float.Add(Hex(xf));

    // An exponent of kBias + 30 keeps the magnitude below 2^31. Beyond int32 the cast of a long
    // double is undefined in C++ and could not serve as the reference.
    const Extended xi = o.Tailed(kBias - 2, kBias + 30);  // within the int32 range
    if (xi.TruncToInt32() != static_cast<std::int32_t>(ToX87(xi))) trunc.Add(Hex(xi));
    // From 2^63 up a 64-bit significand has no fraction bits left, so the window also yields
    // numbers that are already whole. Below 1 the sign still counts: std::trunc(-0.5) is -0.
    const Extended xw = n % 2 == 0 ? o.Any() : o.Tailed(kBias - 2, kBias + 66);
    if (!Same(xw.Int(), FromX87(std::trunc(ToX87(xw))))) whole.Add(Hex(xw));
  }
}

}  // namespace
}  // namespace kelvane::testing

#endif  // __x86_64__
