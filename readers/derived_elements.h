#pragma once
// The elements a reader derives from the ones its input gives. Each is formed in the
// 80-bit Extended of calendar/extended.h and rounded once into its double, so that every
// platform writes the same ELM bytes; plain double arithmetic differs in the last digit
// written for some real orbits (a decimal tie of (1 - e) a, such as e 0.3329840 with
// a 5.0173125).

namespace kelvane {

// An angle in radians: degrees * C0.
double Radians(double degrees);

// Time of perihelion, Julian Date: JDEpoch - M / n.
// Given: JDEpoch, Julian Date; M, mean anomaly, degrees; n, mean daily motion, degrees
//        per day.
// Note: n 0 gives an infinity; the caller refuses a result that is not finite.
double PerihelionTime(double JDEpoch, double M, double n);

// Perihelion distance, AU: (1 - e) * a, from the eccentricity and the semimajor axis, AU.
double PerihelionDistance(double e, double a);

// Mean daily motion, degrees per day, of a semimajor axis a, AU: kGauss / a^1.5 / C0.
double MeanDailyMotion(double a);

}  // namespace kelvane
