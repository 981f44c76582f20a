#include "text/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>
#include <limits>
#include <random>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {
namespace {

struct Case {
  std::string text;
  double value;
  std::int16_t code;
};

// Runs the cases into a variable that holds garbage first, so a refusal that leaves the
// old value instead of 0 shows.
template <typename T>
void ExpectConversions(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    T value = T(99);
    std::int16_t code = ConvertNumber(c.text, value);
    EXPECT_EQ(code, c.code) << '"' << c.text << '"';
    EXPECT_EQ(value, static_cast<T>(c.value)) << '"' << c.text << '"';
  }
}

// Joins pieces of a long text (GCC warns wrongly on literal + string temporaries).
std::string Text(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}
std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(Text, NumberTextAcceptedFormsAndRefusalPositions) {
  ExpectConversions<double>({
      {"", 0, 1},
      {"   ", 0, 4},
      {"  12", 12, 0},
      {"12 ", 0, 3},
      {"+5", 5, 0},
      {"-5", -5, 0},
      {"- 5", 0, 2},
      {"+-5", 0, 2},
      {"-", 0, 2},
      {".", 0, 0},
      {"5.", 5, 0},
      {".5", 0.5, 0},
      {"-.5", -0.5, 0},
      {"..", 0, 2},
      {"1.2.3", 0, 4},
      {"1,5", 0, 2},
      {"007", 7, 0},
      {"1e3", 1000, 0},
      {"2.5E-2", 0.025, 0},
      {"1.E2", 100, 0},
      {".E5", 0, 0},
      {"E5", 0, 1},
      {"1E", 0, 3},
      {"1E+", 0, 4},
      {"1Ex", 0, 3},
      {"1E$A", 1e10, 0},
      {"1E-$a", 1e-10, 0},
      {"1E4999", 0, 7},
      {"1E-4999", 0, 8},
      {"1E4933", 0, 7},
      {"1E-4990", 0, 0},
      {"\t5", 0, 1},
  });
}

TEST(Text, NumberTextExponentForms) {
  ExpectConversions<double>({
      {"1E$", 0, 4},            // "$" without hexadecimal digits
      {"1E+$", 0, 5},
      {"1E$G", 0, 4},           // G is no hexadecimal digit
      {"1E5$", 0, 4},           // "$" only right after the letter and sign
      {"1E-$1F", 1e-31, 0},
      {"1E$1387", 0, 8},        // 4999, past the end of the hexadecimal digits
      {"0E$1386", 0, 0},        // 4998 allowed
      {"1e0000000003", 1000, 0},
      {"0E4998", 0, 0},
      {"0E4999", 0, 7},         // the range holds for a zero mantissa too
      {"-0E-4999", 0, 9},
      {"1E4999x", 0, 7},        // range checked where the digits end
      {"1E3 ", 0, 4},
      {"1E3.", 0, 4},
      {"1E--3", 0, 4},
  });
  // Many exponent digits: any refusal will do, but never acceptance.
  double value = 99;
  EXPECT_NE(ConvertNumber("1E99999999999999999999", value), 0);
  EXPECT_EQ(value, 0);
}

TEST(Text, NumberTextRangeOfDouble) {
  const double max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  ExpectConversions<double>({
      {"1.7976931348623157E308", max, 0},
      {"-1.7976931348623158e308", -max, 0},  // rounds down to the largest double
      {"1.7976931348623159E308", 0, 23},     // rounds to infinity: refused
      {"1E309", 0, 6},
      {"-1E309", 0, 7},
      {"1E400x", 0, 6},                      // the letter decides the position
      {"4.9406564584124654E-324", tiny, 0},
      {"2.4703282292062328E-324", tiny, 0},  // just above half the smallest subnormal
      {"2.4703282292062327E-324", 0, 0},     // just below: underflow gives 0, accepted
      {"1E-400", 0, 0},
      {"2.2250738585072014E-308", std::numeric_limits<double>::min(), 0},
  });
}

TEST(Text, NumberTextRangeOfSingle) {
  const float max = std::numeric_limits<float>::max();
  ExpectConversions<float>({
      {"3.4028235E38", max, 0},
      {"3.5E38", 0, 7},
      {Text({"1", Repeat('0', 38)}), 1e38, 0},
      {Text({"1", Repeat('0', 39)}), 0, 41},  // 40 digits before the point: beyond a Single
      {"1.4E-45", std::numeric_limits<float>::denorm_min(), 0},
      {"1E-50", 0, 0},
      {"1E300", 0, 6},  // fine for a Double, refused for a Single
      {"12.5", 12.5, 0},
  });
}

TEST(Text, NumberTextRoundsLongMantissasCorrectly) {
  // 2^53 + 1 lies halfway between two doubles: ties go to the even one, and any digit
  // after it, however far out, tips the value up.
  const double even = 9007199254740992.0, above = 9007199254740994.0;
  ExpectConversions<double>({
      {"9007199254740993", even, 0},
      {Text({"9007199254740993.", Repeat('0', 237), "1"}), above, 0},  // 255 characters
      {Text({"9007199254740993.", Repeat('0', 238)}), even, 0},
      {Text({"0.", Repeat('0', 200), "9007199254740993", "E216"}), even, 0},
      {Text({"1", Repeat('0', 254)}), 1e254, 0},
      {Text({".", Repeat('0', 250), "25E251"}), 2.5, 0},
      // Digits beyond the ones the conversion keeps still count: 1000 digits of a tie
      // plus one that breaks it.
      {Text({"9007199254740993", Repeat('0', 1000), "1E-1001"}), above, 0},
      {Text({"9007199254740993", Repeat('0', 1001), "E-1001"}), even, 0},
  });
}

TEST(Text, NumberTextSingleIsRoundedOnceFromTheText) {
  // 1 + 2^-24 + 2^-60: through a double first, this would become the tie 1 + 2^-24
  // and then round to 1; rounded once, it is just above the tie.
  float value = 0;
  EXPECT_EQ(
      ConvertNumber("1.000000059604644776257986737988403547205962240695953369140625", value),
      0);
  EXPECT_EQ(value, 1.00000011920928955078125f);
  EXPECT_EQ(ConvertNumber("1.000000059604644775390625", value), 0);  // the tie itself
  EXPECT_EQ(value, 1.0f);
}

// from_chars knows no "$" exponent, so such a text is rewritten as digits and a decimal
// exponent: it must round exactly as its decimal form, whatever the digits before and
// after the point, leading zeros included.
// 2^-1075 = 2.470...e-324 in full as the C library writes it (a long double holds it),
// without the exponent.
std::string HalfOfSmallestSubnormal() {
  char text[900];
  std::snprintf(text, sizeof text, "%.800Le", std::ldexp(1.0L, -1075));
  return std::string(text, std::strchr(text, 'e'));
}

template <typename T>
void ExpectHexadecimalExponentLikeDecimal(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int n = 0; n < 20000; ++n) {
    // Up to 3 leading zeros, then up to 22 digits, the point anywhere among them.
    const int digits = pick(1, 25);
    const int zeros = pick(0, 3);
    const int point = pick(0, digits);
    std::string mantissa;
    for (int k = 0; k <= digits; ++k) {
      if (k == point) mantissa += '.';
      if (k < digits) mantissa += static_cast<char>('0' + (k < zeros ? 0 : pick(0, 9)));
    }
    const int exponent = pick(-60, 60);
    char hex[8];
    const char* hex_end = std::to_chars(hex, hex + sizeof hex, std::abs(exponent), 16).ptr;
    const std::string text =
        Text({mantissa, exponent < 0 ? "E-$" : "E$", std::string_view(hex, hex_end)});
    const std::string decimal = Text({mantissa, "e", std::to_string(exponent)});
    T expected{}, value{};
    const auto r = std::from_chars(decimal.data(), decimal.data() + decimal.size(), expected);
    if (r.ec != std::errc{}) continue;
    ASSERT_EQ(ConvertNumber(text, value), 0) << text;
    ASSERT_EQ(value, expected) << text;
  }
}

TEST(Text, NumberTextHexadecimalExponentRoundsLikeItsDecimalForm) {
  ExpectHexadecimalExponentLikeDecimal<double>(1);
  ExpectHexadecimalExponentLikeDecimal<float>(2);
  // Long mantissas: only the kept digits and whether anything non-zero follows count.
  const double even = 9007199254740992.0, above = 9007199254740994.0;
  ExpectConversions<double>({
      {Text({"9007199254740993.", Repeat('0', 237), "1E$0"}), above, 0},
      {Text({"9007199254740993.", Repeat('0', 238), "E$0"}), even, 0},
      {Text({"0.", Repeat('0', 200), "9007199254740993", "E$D8"}), even, 0},  // 10^216
      {Text({"9007199254740993", Repeat('0', 1000), "1E-$3E9"}), above, 0},   // 10^-1001
      {Text({"9007199254740993", Repeat('0', 1001), "E-$3E9"}), even, 0},
      {Text({Repeat('0', 900), "9007199254740993", Repeat('0', 900), "E-$384"}), even, 0},
      {Text({"1", Repeat('0', 900), "E-$385"}), 0.1, 0},
      {"0.0E$1386", 0, 0},
      // Half the smallest subnormal, exactly (752 digits): a tie that goes to 0, while
      // anything non-zero after it, far beyond the digits of any double, goes up.
      {Text({HalfOfSmallestSubnormal(), "E-$144"}), 0, 0},
      {Text({HalfOfSmallestSubnormal(), Repeat('0', 100), "1E-$144"}),
       std::numeric_limits<double>::denorm_min(), 0},
      {"1E$135", 0, 7},   // 10^309: beyond the largest double
      {"1E-$1F4", 0, 0},  // 10^-500: below the smallest subnormal
  });
}

TEST(Text, NumberTextNegativeZeroKeepsItsSign) {
  double value = 99;
  EXPECT_EQ(ConvertNumber("-0", value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
}  // namespace kelvane
