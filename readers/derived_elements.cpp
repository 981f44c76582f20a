/*
 * Derives orbital elements from a reader's input values with stateless functions, most of them
 * computing in Extended and rounding to double only at the end.
 */
#include "readers/derived_elements.h"

#include <cmath>

#include "calendar/extended.h"
#include "calendar/julian_date.h"
#include "readers/fixed_columns.h"
#include "text/routines.h"

namespace kelvane {

double Radians(double degrees) { return (Extended(degrees) * C0).ToDouble(); }

double PerihelionTime(double JDEpoch, double M, double n) {
  return (Extended(JDEpoch) - Extended(M) / Extended(n)).ToDouble();
}

double DatabaseEpoch(std::string_view packed) {
  // A year that is not a number counts as 0 here, so "Kxx5V" falls in the year 2000 instead of
  // being refused.
  const double year_in_century = fixed_columns::NumberOr0(packed.substr(1, 2));
  const double y =
      (Extended(year_in_century) + Extended(100 * int{ToNum(packed[0])})).ToDouble();
  const float m = ToNum(packed[3]);
  const float d = ToNum(packed[4]);
  return JulianDate(static_cast<float>(y), m, d, 0, 0);
}

double PerihelionDistance(double e, double a) {
  return ((Extended(1) - Extended(e)) * Extended(a)).ToDouble();
}

double MeanDailyMotion(double a) {
  const Extended axis(a);
  return (kGauss / (Sqrt(axis) * axis) / C0).ToDouble();
}

PerihelionDay SplitPerihelionDay(double day) {
  // The fractions are exact in double precision and each product rounds once, as it
  // would in extended precision before its store.
  double hr = (day - std::trunc(day)) * 24;
  double dy = std::trunc(day);
  double mi = (hr - std::trunc(hr)) * 60;
  // hr is cut only after mi has taken its fraction: for day 9.76, hr is 18.24, mi becomes 14.4,
  // then hr 18.
  hr = std::trunc(hr);
  return {dy, hr, mi};
}

}  // namespace kelvane
