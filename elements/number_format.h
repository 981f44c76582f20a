#pragma once
// The number format of the ELM line: fixed decimals from an 18-digit decimal expansion.

#include <cstddef>

namespace kelvane {

// Most decimals FormatNumber accepts (an ELM line uses at most 9).
inline constexpr int kMaxDecimals = 30;

// Characters FormatNumber may write for a width and a number of decimals: the padded
// width, the widest fixed text (minus sign, 36 integer digits, the point, the decimals),
// or the 26-character scientific form, whichever is longest.
constexpr std::size_t NumberTextCapacity(int width, int decimals) {
  std::size_t fixed = 1 + 36 + 1 + static_cast<std::size_t>(decimals);
  std::size_t n = fixed > 26 ? fixed : 26;
  std::size_t w = width > 0 ? static_cast<std::size_t>(width) : 0;
  return w > n ? w : n;
}

// Writes x with `decimals` digits after the point, blank-padded on the left to `width`
// characters, into out (no terminating NUL) and returns the number of characters written.
//
// Given: x any double; width >= 0; decimals in [1, kMaxDecimals] (a value outside is
//   taken as the nearer bound); out with room for NumberTextCapacity(width, decimals)
//   characters.
// Notes:
//  1. The digits come from |x| rounded to 18 significant digits (nearest, an exact tie to
//     an even digit: std::to_chars in scientific form with precision 17), and that
//     expansion is then cut to `decimals` places looking only at the first digit removed:
//     5 or more rounds up, so halfway cases go away from zero (0.25 -> 0.3), and a value
//     just below a halfway point can round up through the 18-digit step.
//  2. A negative x keeps its minus sign when it rounds to zero (-0.04 -> -0.0); -0.0 is not
//     negative and gives 0.0.
//  3. Places beyond the 18th significant digit are written as 0 (2^70 -> ...411300000.0).
//  4. A text longer than width is written in full, never cut.
//  5. When the 18-digit value is 1e36 or more in magnitude, width and decimals are ignored
//     and the 26-character form " 1.23456789012345678E+0036" is written (minus sign in
//     place of the leading blank for negative x).
//  6. Infinities and NaN are written as INF, -INF and NAN, blank-padded to width.
//  7. No locale is consulted and nothing is allocated.
std::size_t FormatNumber(double x, int width, int decimals, char* out);

}  // namespace kelvane
