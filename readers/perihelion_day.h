#pragma once
// The day of a comet's time of perihelion, as the MPC writes it (day of the month with a
// fraction, TT), split into the whole day, hour and minute that JulianDate takes.

namespace kelvane {

struct PerihelionDay {
  double dy;  // whole day of the month
  double hr;  // whole hours, [0, 24) for a day that is not negative
  double mi;  // minutes with their fraction, [0, 60) for a day that is not negative
};

// Splits day into day, hour and minute.
//
// Given: day, the day of the month with its fraction (9.75 is the 9th at 18h).
// Returns: dy = trunc(day), hr = trunc(frac(day) * 24), mi = frac(frac(day) * 24) * 60,
//          where trunc cuts toward zero and frac is what trunc leaves.
// Notes: 1. 9.75 gives 9, 18, 0; 29.0299 gives 29, 0, 43.056 (to double precision).
//        2. A negative day gives negative parts (-1.5: -1, -12, 0); JulianDate takes them
//           as they are.
PerihelionDay SplitPerihelionDay(double day);

}  // namespace kelvane
