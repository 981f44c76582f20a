#include "text/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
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

TEST(number_text, AcceptedFormAndRefusalPositions) {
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

TEST(number_text, ExponentForms) {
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

TEST(number_text, RangeOfDouble) {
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

TEST(number_text, RangeOfSingle) {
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

TEST(number_text, CorrectRoundingOfLongMantissas) {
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

TEST(number_text, SingleIsRoundedOnceFromTheText) {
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

// The short-mantissa shortcut and the general conversion must agree with a correctly
// rounding reference over the texts of real element files and around the shortcut's
// limits (19 digits, 2^53 or 2^24, exponents near 10^22 or 10^10).
template <typename T>
void ExpectSameAsFromChars(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    const int digits = pick(1, 22);
    const int point = pick(1, 2 * digits);  // no point when beyond the digits
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + pick(k == 0 ? 1 : 0, 9));
    }
    if (pick(0, 2)) text.append("e").append(std::to_string(pick(-40, 40)));
    T expected{}, value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), expected);
    if (r.ec != std::errc{}) continue;
    ASSERT_EQ(ConvertNumber(text, value), 0) << text;
    ASSERT_EQ(value, expected) << text;
  }
}

TEST(number_text, AgreesWithCorrectRounding) {
  ExpectSameAsFromChars<double>(1);
  ExpectSameAsFromChars<float>(2);
  ExpectConversions<double>({
      {"1E22", 1e22, 0},
      {"1E23", 1e23, 0},
      {"9007199254740993E-22", 9007199254740993E-22, 0},
      {"123456789012345678901E-20", 1.23456789012345678901, 0},
  });
}

// The plain "digits.digits" form of the fixed-column fields, with leading blanks, a sign
// and leading zeros, around the 19 digits and the exact powers of ten.
template <typename T>
void ExpectPlainFieldsSameAsFromChars(std::uint32_t seed) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string digits(static_cast<std::size_t>(pick(0, 4)), '0');
    for (int k = pick(0, 21); k > 0; --k) digits += static_cast<char>('0' + pick(0, 9));
    const std::size_t point = static_cast<std::size_t>(pick(0, static_cast<int>(digits.size())));
    const std::string mantissa = digits.substr(0, point) + "." + digits.substr(point);
    const char* signs[] = {"", "-", "+"};
    const std::string text = std::string(static_cast<std::size_t>(pick(0, 3)), ' ') +
                             signs[pick(0, 2)] + mantissa;
    T expected{}, value = T(99);
    std::from_chars(mantissa.data(), mantissa.data() + mantissa.size(), expected);
    if (text.find('-') != std::string::npos) expected = -expected;
    ASSERT_EQ(ConvertNumber(text, value), 0) << '"' << text << '"';
    ASSERT_EQ(value, expected) << '"' << text << '"';
    ASSERT_EQ(std::signbit(value), std::signbit(expected)) << '"' << text << '"';
  }
}

TEST(number_text, PlainFieldsAgreeWithCorrectRounding) {
  ExpectPlainFieldsSameAsFromChars<double>(3);
  ExpectPlainFieldsSameAsFromChars<float>(4);
  ExpectConversions<double>({
      {"+", 0, 2},
      {" -", 0, 3},
      {"1.2 ", 0, 4},
      {"9999999999.999999999", 9999999999.999999999, 0},  // 19 digits
      {"99999999999.999999999", 99999999999.999999999, 0},  // 20 digits
      {"0.0000000000000000000000123", 1.23e-23, 0},
  });
}

TEST(number_text, NegativeZeroKeepsItsSign) {
  double value = 99;
  EXPECT_EQ(ConvertNumber("-0", value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_TRUE(std::signbit(value));
}

}  // namespace
}  // namespace kelvane
