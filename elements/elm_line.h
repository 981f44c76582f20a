#pragma once
// The one line of an ELM file, formatted in memory.

#include <array>
#include <cstddef>

#include "elements/ephem_calc.h"
#include "elements/number_format.h"

namespace kelvane {

// The numbers of the line, in order: 1-based first column, width and decimals. A number
// wider than its width moves every later field to the right.
struct ElmNumberColumn {
  int first;
  int width;
  int decimals;
};
inline constexpr std::array<ElmNumberColumn, 9> kElmNumberColumns{{
    {22, 16, 7},   // Tp, Julian Date, days
    {38, 13, 9},   // q, AU
    {51, 10, 7},   // e
    {61, 11, 8},   // i, radians
    {72, 11, 8},   // w, radians
    {83, 11, 8},   // o, radians
    {94, 10, 1},   // magnitude code from m0 and kmag
    {104, 7, 1},   // T0, year
    {111, 14, 5},  // JDEpoch, Julian Date, days
}};
inline constexpr int kElmNameWidth = 10;       // columns 1-10, Name, blanks on the right
inline constexpr int kElmShortNameWidth = 10;  // columns 11-20, ShortName, blanks on the left
inline constexpr int kElmFlagColumn = 21;      // the comet flag, 1 or 0
inline constexpr int kElmSourceColumn = 126;   // Source, after one blank at column 125

// Longest line FormatElmLine writes, CR LF included.
inline constexpr std::size_t kMaxElmLine = [] {
  std::size_t n = kElmNameWidth + kElmShortNameWidth + 1;
  for (const ElmNumberColumn& c : kElmNumberColumns) n += NumberTextCapacity(c.width, c.decimals);
  return n + 1 + decltype(OrbitType::Source)::kMax + 2;
}();

// The magnitude code: 10000 kmag + |m0|, negated when m0 < 0, from the single-precision
// values widened exactly to double. m0 -11.25 and kmag 10 give -100011.25.
double MagnitudeCode(float m0, float kmag);

// Writes the ELM line of r, ended by CR LF, into out and returns its length.
//
// Given: out with room for kMaxElmLine characters.
// Notes:
//  1. Name and ShortName are padded in the line only; r is not changed.
//  2. T0 is written from its single-precision value, the other numbers from double.
std::size_t FormatElmLine(const OrbitType& r, char* out);

}  // namespace kelvane
