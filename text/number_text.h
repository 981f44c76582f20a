#pragma once
// The number-text rule: a text to a number and a code.
//
// Accepted form, left to right: blanks; at most one sign; a mantissa of digits with an
// optional point and more digits (at least one digit or the point); optionally E or e, at
// most one sign, and decimal digits or "$" and hexadecimal digits, the exponent within
// -4998..4998; nothing after. The value is correctly rounded to the receiving type.
//
// Returns 0 when the text is accepted. Otherwise the 1-based position, leading blanks
// counted, of the first character not consumed (length + 1 when the text ran out), and
// value is set to 0. A value beyond the range of the receiving type is refused with a
// non-zero code; one below its smallest subnormal gives 0 and is accepted.
//
// Notes:
// 1. Only the space is a blank: a tab in front of the number is refused (code 1).
// 2. An exponent outside -4998..4998 gives the position just after its last digit, also
//    for a zero mantissa. A value too large for the type gives length + 1.
// 3. "." and ".E5" are zero mantissas: value 0, accepted. "-0" gives -0.0.
// 4. The mantissa may have any number of digits; every one of them counts in the rounding.
// 5. No allocation, no locale, no exceptions: the database reader calls this some ten
//    times per line.

#include <cstdint>
#include <string_view>

namespace kelvane {

std::int16_t ConvertNumber(std::string_view text, double& value);
std::int16_t ConvertNumber(std::string_view text, float& value);

}  // namespace kelvane
