#include "elements/number_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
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

TEST(Elements, NumberFormatRoundsFromEighteenDigits) {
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

TEST(Elements, NumberFormatCarriesIntoANewLeadingDigit) {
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

TEST(Elements, NumberFormatKeepsTheSignOfZero) {
  const NumberCase cases[] = {
      {0.0, 11, 8, " 0.00000000"},
      {-0.0000000001, 11, 8, "-0.00000000"},  // negative, shortened to zero
      {-0.04, 4, 1, "-0.0"},
      {-0.0, 4, 1, " 0.0"},                   // minus zero is not negative
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

TEST(Elements, NumberFormatWidensAndFillsWithZeros) {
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

TEST(Elements, NumberFormatScientificFromTenToThe36) {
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

TEST(Elements, NumberFormatWritesInfinitiesAndNotANumber) {
  const double inf = std::numeric_limits<double>::infinity();
  const NumberCase cases[] = {
      {inf, 6, 1, "   INF"},
      {-inf, 6, 1, "  -INF"},
      {std::numeric_limits<double>::quiet_NaN(), 2, 1, "NAN"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(Format(c.x, c.width, c.decimals), c.text) << c.x;
}

// Adds one to the decimal digits; false when they were all 9 (they are then all 0).
bool Increment(std::string& digits) {
  for (auto d = digits.rbegin(); d != digits.rend(); ++d) {
    if (*d != '9') {
      ++*d;
      return true;
    }
    *d = '0';
  }
  return false;
}

// The fixed form worked out digit by digit from the exact decimal value of x, which the
// C library's printf writes in full: the reference FormatNumber is held against. Given
// |x| below 10^36 and not 0.
std::string Reference(double x, int width, int decimals) {
  char exact[1000];  // a double has at most 767 significant digits
  std::snprintf(exact, sizeof exact, "%.800e", std::fabs(x));
  const std::string all = std::string(1, exact[0]) + std::string(exact + 2, exact + 802);
  int exponent = std::atoi(exact + 803);

  // 18 significant digits, the nearest, an exact tie to an even last digit.
  std::string n = all.substr(0, 18);
  const std::string rest = all.substr(18);
  const bool beyond_half = rest.find_first_not_of('0', 1) != std::string::npos;
  if (rest[0] > '5' || (rest[0] == '5' && (beyond_half || (n.back() - '0') % 2 == 1))) {
    if (!Increment(n)) {
      n[0] = '1';  // 10^18 as 18 digits of the next exponent
      ++exponent;
    }
  }

  // x 10^decimals = n 10^shift, cut to an integer: up when the first digit removed is 5
  // or more.
  const int shift = exponent - 17 + decimals;
  std::string kept;
  if (shift >= 0) {
    kept = n + std::string(static_cast<std::size_t>(shift), '0');
  } else {
    const int keep = 18 + shift;
    kept = keep > 0 ? n.substr(0, static_cast<std::size_t>(keep)) : "0";
    if (keep >= 0 && n[static_cast<std::size_t>(keep)] >= '5' && !Increment(kept)) {
      kept.insert(0, 1, '1');
    }
  }
  const std::size_t places = static_cast<std::size_t>(decimals);
  if (kept.size() <= places) kept.insert(0, places + 1 - kept.size(), '0');
  kept.insert(kept.size() - places, 1, '.');
  if (x < 0) kept.insert(0, 1, '-');
  const std::size_t w = static_cast<std::size_t>(width);
  if (kept.size() < w) kept.insert(0, w - kept.size(), ' ');
  return kept;
}

// x and its neighbours a few units in the last place away, both signs.
void ExpectReferenceAround(double x, int width, int decimals) {
  for (double sign : {1.0, -1.0}) {
    double y = sign * x;
    for (int k = 0; k < 3; ++k) y = std::nextafter(y, 0.0);
    for (int k = 0; k < 7; ++k, y = std::nextafter(y, sign * INFINITY)) {
      ASSERT_EQ(Format(y, width, decimals), Reference(y, width, decimals))
          << std::hexfloat << y << " decimals " << decimals;
    }
  }
}

// The double nearest to the decimal text.
double Nearest(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

TEST(Elements, NumberFormatMatchesTheExactReference) {
  std::mt19937_64 random(20240611);
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    // Random magnitudes from 10^-7 to past 10^17 after the decimals.
    std::uniform_real_distribution<double> exponent(-7.0, 19.0 - c.decimals);
    for (int k = 0; k < 2000; ++k) {
      ExpectReferenceAround(std::pow(10.0, exponent(random)), c.width, c.decimals);
    }
  }
  // Around the powers of two where the exact binary value stops deciding the cut.
  for (double x : {0x1p-19, 0x1p-18, 0x1p-17, 0x1p52, 0x1p53, 1e16, 1e17}) {
    for (int decimals : {1, 5, 9}) ExpectReferenceAround(x, 1, decimals);
  }
}

// Halfway points of the cut (...5 at decimal place d + 1), from values below 2^-18 up to
// 16 integer digits, and values that 18 digits round up onto such a point (...4999...95).
TEST(Elements, NumberFormatMatchesTheExactReferenceAtTies) {
  std::mt19937_64 random(7);
  auto digit = [&](bool nonzero) {
    return static_cast<char>('0' + (nonzero ? 1 + random() % 9 : random() % 10));
  };
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    std::uniform_int_distribution<int> integer_digits(0, 16 - c.decimals);
    for (int k = 0; k < 500; ++k) {
      // n integer digits, or "0." and up to decimals - 1 zeros.
      const int n = integer_digits(random);
      std::string cut_tie = n == 0 ? "0" : "";
      for (int j = 0; j < n; ++j) cut_tie += digit(j == 0);
      cut_tie += '.';
      const int zeros = n == 0 ? static_cast<int>(random() % static_cast<unsigned>(c.decimals)) : 0;
      for (int j = 0; j < c.decimals; ++j) cut_tie += j < zeros ? '0' : digit(j == zeros && n == 0);
      cut_tie += '5';
      ExpectReferenceAround(Nearest(cut_tie), c.width, c.decimals);

      std::string expansion_tie = cut_tie;
      expansion_tie.back() = '4';
      const std::size_t significant =
          expansion_tie.size() - expansion_tie.find_first_not_of("0.") - (n > 0);
      expansion_tie.append(significant < 19 ? 19 - significant : 0, '9');
      ExpectReferenceAround(Nearest(expansion_tie + "5"), c.width, c.decimals);
      ExpectReferenceAround(Nearest(expansion_tie + "4"), c.width, c.decimals);
    }
  }
  // M / 2^j with M odd and M 5^j in [10^18, 10^19): 19 significant digits ending in 5,
  // cut where the 18th digit is the first removed, so its rounding to even decides.
  for (int j = 20; j <= 27; ++j) {
    const double five_to_j = std::pow(5.0, j);
    const double low = std::ceil(1e18 / five_to_j);
    for (double m = low + 1 - std::fmod(low, 2.0); m < low + 400; m += 2) {
      const double x = std::ldexp(m, -j);
      ASSERT_EQ(Format(x, 1, j - 2), Reference(x, 1, j - 2)) << std::hexfloat << x;
    }
  }
}

TEST(Elements, MagnitudeCodeFromSinglePrecision) {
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
