#include "elements/direct_fixed.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "elements/elm_line.h"
#include "elements/number_format.h"

namespace kelvane {
namespace {

constexpr std::size_t kRoom = NumberTextCapacity(40, kMaxDecimals);

std::string FromExpansion(double x, int width, int decimals) {
  char out[kRoom];
  return std::string(out, FormatNumberFromExpansion(x, width, decimals, out));
}

// The shortcut's text, or "" where it leaves the value to the expansion.
std::string Direct(double x, int width, int decimals) {
  char out[kRoom];
  return std::string(out, FormatFixedDirect(x, width, decimals, out));
}

// The double nearest to the decimal text.
double Nearest(const std::string& text) {
  double x = 0;
  std::from_chars(text.data(), text.data() + text.size(), x);
  return x;
}

// Checks x and its neighbours a few units in the last place away, both signs, through
// the shortcut and through FormatNumber against the expansion. Returns how many of them
// the shortcut decided.
int CheckAround(double x, const ElmNumberColumn& c) {
  int decided = 0;
  for (double sign : {1.0, -1.0}) {
    double y = sign * x;
    for (int k = 0; k < 3; ++k) y = std::nextafter(y, 0.0);
    for (int k = 0; k < 7; ++k, y = std::nextafter(y, sign * INFINITY)) {
      const std::string expected = FromExpansion(y, c.width, c.decimals);
      const std::string direct = Direct(y, c.width, c.decimals);
      if (!direct.empty()) {
        ++decided;
        EXPECT_EQ(direct, expected) << std::hexfloat << y << " decimals " << c.decimals;
      }
      char out[kRoom];
      EXPECT_EQ(std::string(out, FormatNumber(y, c.width, c.decimals, out)), expected)
          << std::hexfloat << y;
    }
  }
  return decided;
}

TEST(elements, DirectFormatMatchesTheExpansionOnRandomValues) {
  std::mt19937_64 random(20240611);
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    // Magnitudes from 10^-7 to where the shortcut ends (10^17 / 10^decimals) and beyond.
    std::uniform_real_distribution<double> exponent(-7.0, 18.0 - c.decimals);
    int decided = 0;
    const int values = 20000;
    for (int k = 0; k < values; ++k) {
      const double x = std::pow(10.0, exponent(random));
      decided += CheckAround(x, c);
    }
    EXPECT_GT(decided, values * 14 * 3 / 4) << "the shortcut decides too few values";
  }
}

// Values at and next to a halfway point of the cut (...5 at decimal place d + 1), and at
// and next to a tie of the 18-digit rounding (5 as the 19th significant digit), where
// the expansion's rounding decides the cut.
TEST(elements, DirectFormatMatchesTheExpansionAtTies) {
  std::mt19937_64 random(7);
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    std::uniform_int_distribution<int> integer_digits(1, 16 - c.decimals);
    for (int k = 0; k < 3000; ++k) {
      const int n = integer_digits(random);
      std::string digits;
      for (int j = 0; j < n + c.decimals; ++j) {
        digits.push_back(static_cast<char>('0' + (j == 0 ? 1 + random() % 9 : random() % 10)));
      }
      std::string cut_tie = digits.substr(0, static_cast<std::size_t>(n)) + "." +
                            digits.substr(static_cast<std::size_t>(n)) + "5";
      CheckAround(Nearest(cut_tie), c);

      // 18 significant digits, the first removed one 4, then a 5: rounds up onto the tie.
      std::string expansion_tie = cut_tie.substr(0, cut_tie.size() - 1) + "4";
      while (expansion_tie.size() < 19) expansion_tie.push_back('9');
      CheckAround(Nearest(expansion_tie + "5"), c);
      CheckAround(Nearest(expansion_tie + "4"), c);
      // The same below 1 (0.000ddd...5), where the 18 digits begin after the zeros.
      CheckAround(Nearest("0.000" + digits + "5") * std::pow(10.0, -n), c);
    }
  }
}

TEST(elements, DirectFormatLeavesItsLimitsToTheExpansion) {
  const struct {
    double x;
    int decimals;
  } cases[] = {
      {1e16, 1},      // 10^17 and more after the decimals
      {0x1p-19, 8},   // below 2^-18
      {5e-324, 1},    // subnormal
      {INFINITY, 1},
      {NAN, 1},
      {1.0, 10},      // more decimals than an ELM line uses
      // 1000000000.0000052452...: 18 digits round the 8th decimal up onto 5.
      {1000000000.000005245208740234375, 7},
  };
  for (const auto& c : cases) EXPECT_EQ(Direct(c.x, 10, c.decimals), "") << c.x;
  EXPECT_EQ(Direct(0.0, 5, 2), " 0.00");
  EXPECT_EQ(Direct(-0.0, 5, 2), " 0.00");
  EXPECT_EQ(Direct(-0.001, 5, 2), "-0.00");
  EXPECT_EQ(Direct(99.996, 3, 2), "100.00");
}

}  // namespace
}  // namespace kelvane
