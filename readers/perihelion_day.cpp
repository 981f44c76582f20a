#include "readers/perihelion_day.h"

#include <cmath>

namespace kelvane {

PerihelionDay SplitPerihelionDay(double day) {
  // The fractions are exact in double precision and each product rounds once, as it
  // would in extended precision before its store.
  double hr = (day - std::trunc(day)) * 24;
  double dy = std::trunc(day);
  double mi = (hr - std::trunc(hr)) * 60;
  hr = std::trunc(hr);
  return {dy, hr, mi};
}

}  // namespace kelvane
