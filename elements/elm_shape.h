#pragma once
// The shape of the line that the ELM writer (FormatElmLine) writes, told from the text
// alone: what decides whether a file is one of Kelvane's own, which it may replace.

#include <string_view>

namespace kelvane {

// Whether line (without its CR LF) has the shape of an ELM line: the name (10 characters)
// and the designation (10), 0 or 1 in column 21, the nine numbers in order, then a blank
// and the reference text (up to 80 characters). Each number as the writer writes it
// (FormatNumber): right-aligned in its width with its own count of decimals, its integer
// part without leading zeros, a minus sign in front when negative; wider than its width, it
// widens its field and nothing pads it; or the 26-character scientific form
// " 1.23456789012345678E+0036"; or INF, -INF or NAN, blank-padded to the width.
// Returns: true for every line FormatElmLine writes; false for a line of anything else (a
//   note, a token, a version number), also one with 0 or 1 in column 21.
// Note: CR and LF are refused anywhere in line.
bool IsElmLineShape(std::string_view line);

}  // namespace kelvane
