/*
 * Holds JulianDate to a table of calendar dates with exactly known results, chosen around the
 * change of calendar, the rounding of the day to single and the cutting of fractional arguments.
 */
#include "calendar/julian_date.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace kelvane {
namespace {

TEST(Calendar, JulianDateOfCalendarDates) {
  struct Case {
    float year, month, day, hour, minute;
    double expected;
    const char* what;
  };
  // Rows next to each other explain one another: 4 October 1582 at 0h gives 2299159.5, so noon
  // would be 2299160.0, but the Gregorian correction of -10 already applies and makes it
  // 2299150.0.
  const Case cases[] = {
      {2000, 1, 1, 0, 0, 2451544.5, "January: the year counts from the March before"},
      {2000, 1, 1, 12, 0, 2451545.0, "noon"},
      {2020, 5, 31, 0, 0, 2459000.5, ""},
      {1582, 10, 15, 0, 0, 2299160.5, "first Gregorian date: correction -10"},
      {1582, 10, 4, 0, 0, 2299159.5, "last Julian date: S just below 1582.1004"},
      {1582, 10, 4, 12, 0, 2299150.0, "its time of day lifts S above the threshold"},
      {1582, 10, 5, 0, 0, 2299150.5, "the skipped days count as Gregorian"},
      {1582, 10, 14, 0, 0, 2299159.5, "the skipped days count as Gregorian"},
      {1997, 4, 1, 3, 12.8736f, 2450539.6339399815, "the day is held in single: 1.1339399814605713"},
      {1999, 12, 31, 23, 59.9999f, 2451544.5, "the day 31.99999992 rounds to 32 in single"},
      {2000, 1, 1.75f, 0, 0, 2451544.5, "the fraction of the day argument is dropped"},
      {2000, 1, 1, 12.9f, 30, 2451545.020833373, "the hour is cut to 12, the minutes count"},
      {1, 1, 1, 0, 0, 1721423.5, ""},
      {0, 3, 1, 0, 0, 1721117.5, ""},
      {0, 1, 1, 0, 0, 1721057.5, "adjusted year -1: the negative form of the year term"},
      {-1, 1, 1, 0, 0, 1720692.5, ""},
      {-4712, 1, 1, 12, 0, 0.0, "the origin of the count, +0"},
      {-4712.7f, 1, 1, 12, 0, 0.0, "the year is cut toward zero, not down"},
  };
  for (const Case& c : cases) {
    const double jd = JulianDate(c.year, c.month, c.day, c.hour, c.minute);
    // Compares bit patterns, so no rounding error is tolerated and a result of -0 fails where +0
    // is expected; == on doubles would accept it.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(jd), std::bit_cast<std::uint64_t>(c.expected))
        << c.year << " " << c.month << " " << c.day << " " << c.hour << " " << c.minute << ": " << c.what
        << "; got " << jd;
  }
}

}  // namespace
}  // namespace kelvane
