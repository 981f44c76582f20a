#pragma once
// Julian Dates from calendar dates, and the two astronomical constants of the readers.

#include "calendar/extended.h"

namespace kelvane {

// Degrees to radians: the extended-precision number nearest to pi/180.
extern const Extended C0;
// Gaussian gravitational constant 0.01720209895, radians per day: the mean motion of a
// body at 1 AU. Extended precision.
extern const Extended kGauss;

// Julian Date, days, of a calendar date and time of day (TT). Dates up to 1582 October 4
// are Julian-calendar dates, later ones Gregorian; years are astronomical (0 is 1 BC).
//
// Given: Year, Month, Day, Hour: cut toward zero to whole numbers (Note 1)
//        Minute: minutes with fraction
// Returns: the Julian Date in double precision.
// Notes: 1. The time of day enters through Hour and Minute only; a fraction of Day is lost.
//        2. The day with its time of day is held in single precision (2^-19 day on days 16..31).
//        3. Nothing is validated: every argument set gives a number.
double JulianDate(float Year, float Month, float Day, float Hour, float Minute);

}  // namespace kelvane
