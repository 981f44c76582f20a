#include "elements/decimal_expansion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace kelvane {
namespace {

// The expansion as std::to_chars writes it: "d.ddddddddddddddddde+XX".
std::string Text(const DecimalExpansion& e) {
  std::string s(1, e.digits[0]);
  s += '.';
  s.append(e.digits + 1, kExpansionDigits - 1);
  s += e.exponent < 0 ? "e-" : "e+";
  int exponent = std::abs(e.exponent);
  if (exponent < 10) s += '0';
  s += std::to_string(exponent);
  return s;
}

std::string ByToChars(double x) {
  char text[32];
  auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific,
                         kExpansionDigits - 1);
  return std::string(text, r.ptr);
}

// Compares the expansion with std::to_chars for every value; stops after a few misses.
void ExpectSameAsToChars(const std::vector<double>& values) {
  int misses = 0;
  for (double x : values) {
    std::string expected = ByToChars(x);
    std::string actual = Text(ExpandDecimal(x));
    if (actual != expected) {
      ADD_FAILURE() << "x = " << expected << " expanded as " << actual;
      if (++misses == 10) return;
    }
  }
}

TEST(elements, DecimalExpansionMatchesToCharsOnRandomValues) {
  std::mt19937_64 random(20240611);
  std::vector<double> values;
  // Every binary exponent of the exact range and beyond it, random significands.
  for (int b = -30; b <= 130; ++b) {
    for (int k = 0; k < 2000; ++k) {
      std::uint64_t significand = random() >> 11;  // 53 bits
      values.push_back(std::ldexp(static_cast<double>(significand | (1ull << 52)), b - 52));
    }
  }
  // Random bit patterns over the whole positive range, subnormals included.
  for (int k = 0; k < 20000; ++k) values.push_back(std::bit_cast<double>(random() >> 1));
  values.erase(std::remove_if(values.begin(), values.end(),
                              [](double x) { return !std::isfinite(x); }),
               values.end());
  ExpectSameAsToChars(values);
}

TEST(elements, DecimalExpansionRoundsExactTiesToEven) {
  // M / 2^j with M odd has the 19 significant digits of M 5^j, the last one a 5, when
  // M 5^j lies in [10^18, 10^19): an exact tie at the 18th digit.
  std::vector<double> ties;
  for (int j = 20; j <= 27; ++j) {
    double five_to_j = std::pow(5.0, j);
    double low = std::ceil(1e18 / five_to_j), high = std::floor(1e19 / five_to_j);
    for (double m = low; m < high && m < low + 4000; ++m) {
      if (std::fmod(m, 2.0) == 1.0) ties.push_back(std::ldexp(m, -j));
    }
  }
  ASSERT_GT(ties.size(), 1000u);
  ExpectSameAsToChars(ties);
  EXPECT_EQ(Text(ExpandDecimal(12345.0 / 1048576)), "1.17731094360351562e-02");  // ...5625
}

TEST(elements, DecimalExpansionAtPowersOfTen) {
  std::vector<double> values{0.0, 5e-324, 2.2250738585072014e-308, 1.7976931348623157e308};
  for (int p = -8; p <= 40; ++p) {
    double x = std::pow(10.0, p);
    double below = x, above = x;
    for (int k = 0; k < 3; ++k) {
      values.push_back(below = std::nextafter(below, 0.0));
      values.push_back(above = std::nextafter(above, INFINITY));
    }
    values.push_back(x);
  }
  ExpectSameAsToChars(values);
}

}  // namespace
}  // namespace kelvane
