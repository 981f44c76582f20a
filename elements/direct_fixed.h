#pragma once
// The ELM number format decided straight from a double's exact binary value, without its
// 18-digit decimal expansion: the common case of every ELM number.

#include <cstddef>

namespace kelvane {

// Writes what FormatNumber(x, width, decimals, out) writes and returns its length, or
// returns 0 (out then holds anything) when this shortcut cannot decide the text.
//
// Given: x any double; width >= 0; decimals in [1, 9]; out with room for
//   NumberTextCapacity(width, decimals) characters.
// Notes:
//  1. Decided here: |x| 10^decimals below 10^17 (so every digit written lies within the
//     18 significant digits) and |x| at least 2^-18 or exactly 0.
//  2. The 18-digit rounding before the cut only matters when |x| 10^decimals lies just
//     below a halfway point k + 1/2 (it may round up onto it); such values, within
//     |x| 10^(decimals - 17) of it, are left to the caller.
std::size_t FormatFixedDirect(double x, int width, int decimals, char* out);

}  // namespace kelvane
