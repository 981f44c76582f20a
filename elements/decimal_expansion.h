#pragma once
// A double's decimal expansion to 18 significant digits, the source of every ELM number.

namespace kelvane {

// Significant digits every ELM number is cut from.
inline constexpr int kExpansionDigits = 18;

// magnitude = d1.d2...d18 x 10^exponent; digits holds '0'..'9', and d1 is '0' only for 0.
struct DecimalExpansion {
  char digits[kExpansionDigits];
  int exponent;
};

// The expansion of magnitude rounded to the nearest 18-digit value, an exact tie to an
// even last digit: the digits std::to_chars gives in scientific form with precision 17.
//
// Given: magnitude finite and not negative.
// Notes:
//  1. From 2^-16 to below 2^119 the exact value is rounded with 128-bit integer
//     arithmetic, several times faster than std::to_chars with a precision; elsewhere
//     (tiny, subnormal and huge values) std::to_chars itself is used.
DecimalExpansion ExpandDecimal(double magnitude);

}  // namespace kelvane
