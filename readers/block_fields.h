#pragma once
// What MPC element block lines hold beyond "the number from position p": the month form
// of a comet's time line and the digits of a slope factor.

#include <string_view>

namespace kelvane {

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

}  // namespace kelvane
