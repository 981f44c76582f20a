#include "elements/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "elements/elm_line.h"

namespace kelvane {
namespace {

std::string Format(double x, int width, int decimals) {
  char out[NumberTextCapacity(40, kMaxDecimals)];
  return std::string(out, FormatNumber(x, width, decimals, out));
}

struct NumberCase {
  double x;
  int width;
  int decimals;
  const char* text;
};

TEST(elements, NumberFormatRoundsFromEighteenDigits) {
  const NumberCase cases[] = {
      {0.25, 10, 1, "       0.3"},   // halfway goes away from zero
      {-0.125, 6, 2, " -0.13"},
      {0.35, 5, 1, "  0.3"},          // 0.349999999999999978: below halfway in binary
      {0.45, 5, 1, "  0.5"},          // 0.450000000000000011
      // 1000000000.000005245...: the 18th digit rounds up to 5 and that decides the cut.
      {1000000000.000005245208740234375, 16, 7, "1000000000.0000053"},
      {2453358.123456789, 16, 7, " 2453358.1234568"},
      {1.987654321, 13, 9, "  1.987654321"},  // 1.98765432099999995
      {1e-20, 4, 1, " 0.0"},
      {5e-324, 6, 1, "   0.0"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(elements, NumberFormatCarriesIntoANewLeadingDigit) {
  const NumberCase cases[] = {
      {9.96, 10, 1, "      10.0"},
      {99.995, 6, 2, "100.00"},       // 99.9950000000000045
      {999.95, 6, 1, "1000.0"},
      {0.96, 4, 1, " 1.0"},           // out of the decimals into an integer part of 0
      {-0.96, 4, 1, "-1.0"},
      {-0.999999999, 11, 8, "-1.00000000"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(elements, NumberFormatSignOfZero) {
  const NumberCase cases[] = {
      {0.0, 11, 8, " 0.00000000"},
      {-0.0000000001, 11, 8, "-0.00000000"},  // negative, shortened to zero
      {-0.04, 4, 1, "-0.0"},
      {-0.0, 4, 1, " 0.0"},                   // minus zero is not negative
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(elements, NumberFormatWidensAndFillsWithZeros) {
  const NumberCase cases[] = {
      {1234.5, 13, 9, "1234.500000000"},       // one wider than its field
      {12345678.5, 14, 5, "12345678.50000"},   // exactly the width, no blank left
      {-1234567.5, 3, 1, "-1234567.5"},
      // Places beyond the 18th significant digit are zeros, not the binary value's digits.
      {std::ldexp(1.0, 70), 1, 1, "1180591620717411300000.0"},
      {0.1, 1, 20, "0.10000000000000000600"},
      // The largest double below 10^36 still takes the fixed form: 36 integer digits.
      {std::nextafter(1e36, 0.0), 1, 1, "999999999999999895000000000000000000.0"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(elements, NumberFormatScientificFromTenToThe36) {
  const NumberCase cases[] = {
      {1e36, 10, 1, " 1.00000000000000004E+0036"},
      {-1.5e40, 7, 1, "-1.50000000000000011E+0040"},
      {DBL_MAX, 16, 7, " 1.79769313486231571E+0308"},
      {1e300, 40, 9, " 1.00000000000000005E+0300"},  // width is ignored, never padded
  };
  for (const NumberCase& c : cases) {
    std::string text = Format(c.x, c.width, c.decimals);
    EXPECT_EQ(text, c.text) << c.x;
    EXPECT_EQ(text.size(), 26u);
  }
}

TEST(elements, NumberFormatNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {inf, 6, 1, "   INF"},
      {-inf, 6, 1, "  -INF"},
      {std::numeric_limits<double>::quiet_NaN(), 2, 1, "NAN"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(elements, MagnitudeCodeFromSinglePrecision) {
  struct Case {
    float m0;
    float kmag;
    const char* code;  // width 10, 1 decimal
  } const cases[] = {
      {13.9f, 0.15f, "    1513.9"},
      {5.5f, 10.0f, "  100005.5"},
      {-11.25f, 10.0f, " -100011.3"},  // halfway away from zero, sign of m0
      {15.25f, 0.5f, "    5015.3"},
      {-10.0f, 50.0f, " -500010.0"},
      {99.0f, 50.0f, "  500099.0"},
      {0.0f, 0.0f, "       0.0"},
      {-0.0f, 0.0f, "       0.0"},
      {4.45f, 0.0f, "       4.4"},  // 4.45f is 4.4499998..., while 4.45 in double gives 4.5
      {6.0f, -0.25f, "   -2494.0"},  // a negative G: encoded alike, does not separate
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Format(MagnitudeCode(c.m0, c.kmag), 10, 1), c.code) << c.m0 << " " << c.kmag;
  }
}

}  // namespace
}  // namespace kelvane
