#pragma once
// Line and field routines shared by the readers and the driver.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/short_string.h"

namespace kelvane {

class TextFile;

// The blanks of a text are code 32 only: tabs, NULs and other control characters are
// text like any other in the helpers below.

// The number of blanks at the start of s.
constexpr std::size_t LeadingBlanks(std::string_view s) {
  std::size_t n = 0;
  while (n < s.size() && s[n] == ' ') ++n;
  return n;
}

// s without the blanks at its start; a view into s.
constexpr std::string_view WithoutLeadingBlanks(std::string_view s) {
  return s.substr(LeadingBlanks(s));
}

// s without the blanks at its end; a view into s.
constexpr std::string_view WithoutTrailingBlanks(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// s without the blanks at either end; a view into s.
constexpr std::string_view WithoutBlanksAtEnds(std::string_view s) {
  return WithoutTrailingBlanks(WithoutLeadingBlanks(s));
}

// Removes the blanks at the start of Str, in place.
template <std::size_t Max>
void DeleteLeadingBlanks(ShortString<Max>& Str) {
  Str.erase_front(LeadingBlanks(Str));
}

// Reads lines until one holds anything besides blanks; Line receives it without its
// leading blanks, or is empty when the text ended first. A last line without a line end
// is returned too, with the end-of-text test already true. Lines are read with maximum
// 255; a read failure throws ConversionEnd, as TextFile::ReadLine does.
void SkipEmptyLines(TextFile& Lst, LineText& Line);

// The text of the number that starts at 1-based position i of Line: blanks passed over
// (never the last character of Line), then the run of digits and points. Empty when the
// run is empty or i lies beyond the end of Line; a start below 1 counts as 1.
std::string_view NumberRun(std::string_view Line, int i);

// The number that starts at 1-based position i of Line: its NumberRun, by the
// number-text rule. code 0 when the run converts; 1 for an empty run; the position of a
// second point within the run. Returns 0 on failure.
// Notes:
// 1. The run holds no sign and no exponent: "-1.5" gives code 1; "1e5" gives the value 1,
//    the letter ending the run.
// 2. A start beyond the end of Line gives code 1; one below 1 counts as 1.
// 3. The run is cut at 255 characters, so its value always lies within a double.
double GetVal(std::string_view Line, std::int16_t i, std::int16_t& code);

// The ELM file name of an object: its first 8 digits and capital letters, then ".ELM".
// Lower-case letters, blanks, punctuation and bytes above 127 are dropped, not converted;
// a name without digits and capitals gives ".ELM".
ShortString<12> MakeFileName(std::string_view Name);

// s without blanks and NULs at both ends; a view into s. Tabs stay.
std::string_view Trim(std::string_view s);

// Packed digit: '0'..'9' give 0..9, every other character its code minus 55, mod 256
// (A..Z give 10..35).
std::uint8_t ToNum(char ch);

// s with a..z made capitals; every other byte unchanged. Keeps the first 255 characters.
LineText UpCaseStr(std::string_view s);

}  // namespace kelvane
