#pragma once
// What MPC element block lines hold beyond "the number from position p": the object name
// of the name line, the month form of a comet's time line, the digits of a slope factor;
// and the store of a number into a single-precision field.

#include <string_view>

#include "text/short_string.h"

namespace kelvane {

// The object name on a block's name line (its leading blanks already removed).
//
// Given: Line, the name line.
// Returns: its characters other than blanks, at most 10 kept, up to and including the
//          first ")" or up to the second blank, whichever comes first.
// Notes: 1. "(1) Ceres" gives "(1)", "C/1995 O1 (Xyz)" gives "C/1995O1", "1997 XF11"
//           gives "1997XF11".
//        2. Characters past the tenth are dropped while the scan goes on, so a ")" or a
//           second blank further on still ends it.
ShortString<10> ObjectName(std::string_view Line);

// The month of a time line's month form, the four characters at positions 8-11.
//
// Given: form, compared byte for byte with "Jan.", "Feb.", "Mar.", "Apr.", "May ",
//        "June", "July", "Aug.", "Sept", "Oct.", "Nov.", "Dec.".
// Returns: 1..12, or 0 when form is none of them (a shorter text, "Sep.", "MAR.").
int MonthOfForm(std::string_view form);

// A slope factor's run cut after its hundredths, as written: "0.157" gives "0.15",
// "1.999" gives "1.99", "0.29", "12" and "3." stay as they are. Dropping digits instead
// of multiplying keeps 0.29 at 0.29 (0.29 * 100 is 28.999... in binary).
std::string_view CutAfterHundredths(std::string_view run);

// Stores value into the single-precision field single, rounded to nearest. False when the
// value lies beyond the single range (the field then holds an infinity, which the caller
// must not write out).
bool StoreSingle(double value, float& single);

}  // namespace kelvane
