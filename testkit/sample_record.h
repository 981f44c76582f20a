#pragma once
// A record as the database reader fills it, for the ELM line tests and the formatting
// benchmark.

#include <string>

#include "elements/ephem_calc.h"

namespace kelvane::testkit {

// (12345), a minor planet whose numbers all fit their ELM fields.
inline OrbitType MinorPlanet() {
  OrbitType r;
  r.Name.assign("(12345)");
  r.ShortName.assign("12345");
  r.Tp = 2453358.123456789;
  r.q = 1.987654321;
  r.e = 0.12345678;
  r.i = 0.2181661564992912;
  r.w = 5.240351079112974;
  r.o = 1.31117860056074;
  r.m0 = 13.9f;
  r.kmag = 0.15f;
  r.T0 = 2000.0f;
  r.JDEpoch = 2453600.5;
  r.Source.assign("From 1234 Observations, 1990-2004");
  return r;
}

// The ELM line of MinorPlanet(), without its CR LF.
inline const std::string kMinorPlanetElmLine =
    "(12345)        123450 2453358.1234568  1.987654321 0.1234568 0.21816616 5.24035108 "
    "1.31117860    1513.9 2000.0 2453600.50000 From 1234 Observations, 1990-2004";

}  // namespace kelvane::testkit
