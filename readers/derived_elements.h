#pragma once
// The elements a reader derives from the ones its input gives: an angle in radians, the
// database's epoch, the time and distance of perihelion, the mean daily motion, and the day,
// hour and minute of a comet's day of perihelion.
//
// Notes: 1. Radians, PerihelionTime, PerihelionDistance and MeanDailyMotion are each formed
//           in the 80-bit Extended of calendar/extended.h and rounded once into their
//           double, so that every platform writes the same ELM bytes; plain double
//           arithmetic differs in the last digit written for some real orbits (a decimal
//           tie of (1 - e) a, such as e 0.3329840 with a 5.0173125).
//        2. SplitPerihelionDay works in double, where its fractions are exact.

#include <string_view>

namespace kelvane {

// An angle in radians: degrees * C0.
double Radians(double degrees);

// Time of perihelion, Julian Date: JDEpoch - M / n.
// Given: JDEpoch, Julian Date; M, mean anomaly, degrees; n, mean daily motion, degrees
//        per day.
// Note: n 0 gives an infinity; the caller refuses a result that is not finite.
double PerihelionTime(double JDEpoch, double M, double n);

// Julian Date of a database epoch in its packed form, such as K205V (2020 May 31).
// Given: packed, the epoch's five columns (every orbit line holds them): century letter
//        I, J, K for 18, 19, 20, two digits of the year, month letter 1..9, A..C (10..12),
//        day letter 1..9, A..V (10..31), by ToNum's letter values.
// Note: the year is formed in Extended, each part in single precision as JulianDate
//       takes it.
double DatabaseEpoch(std::string_view packed);

// Perihelion distance, AU: (1 - e) * a, from the eccentricity and the semimajor axis, AU.
double PerihelionDistance(double e, double a);

// Mean daily motion, degrees per day, of a semimajor axis a, AU: kGauss / a^1.5 / C0.
double MeanDailyMotion(double a);

// The day of a comet's time of perihelion, as the MPC writes it (day of the month with a
// fraction, TT), split into the whole day, hour and minute that JulianDate takes.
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
