#include "calendar/julian_date.h"

#include <cstdint>

namespace kelvane {

// pi/180 = 0.01745329251994329577, degrees to radians, rounded to 64 significant bits.
constinit const Extended C0 = Extended::FromBits(0x3FF9, 0x8EFA351294E9C8AE);
// 0.01720209895 radians per day, rounded to 64 significant bits.
constinit const Extended kGauss = Extended::FromBits(0x3FF9, 0x8CEB6A8D35B4CD0F);

namespace {

// 1582.1004, rounded to 64 significant bits: 1582 October 4 written as
// year + month / 100 + day / 10000; dates strictly later are Gregorian.
constexpr Extended kGregorianStart = Extended::FromBits(0x4009, 0xC5C3367A0F9096BC);
// 30.6001, rounded to 64 significant bits: days per month in the month term, nudged up
// so that 30.6 * 5 and 30.6 * 10 land on their whole days.
constexpr Extended kMonthFactor = Extended::FromBits(0x4003, 0xF4CD013A92A30553);

// x cut toward zero to a whole number and stored back in single precision.
float TruncToSingle(float x) { return static_cast<float>(Extended(x).TruncToInt32()); }

}  // namespace

double JulianDate(float Year, float Month, float Day, float Hour, float Minute) {
  // single: whole numbers
  Year = TruncToSingle(Year);
  Month = TruncToSingle(Month);
  Day = TruncToSingle(Day);
  Hour = TruncToSingle(Hour);
  // single: hours with their fraction
  Hour = (Extended(Hour) + Extended(Minute) / Extended(60.0f)).ToFloat();
  // single: whole day plus time of day
  Day = (Extended(Day) + Extended(Hour) / Extended(24.0f)).ToFloat();

  // int32: the year begins in March; January and February are months 13 and 14
  std::int32_t y;
  std::int32_t m;
  if (Month < 3.0f) {
    y = (Extended(Year) - Extended(1.0f)).TruncToInt32();
    m = (Extended(Month) + Extended(12.0f)).TruncToInt32();
  } else {
    y = Extended(Year).TruncToInt32();
    m = Extended(Month).TruncToInt32();
  }

  // extended: the unshifted date as year + month / 100 + day / 10000, summed left to right
  const Extended s = Extended(Year) + Extended(Month) / Extended(100.0f) + Extended(Day) / Extended(10000.0f);
  std::int32_t b = 0;  // int32: Gregorian correction, days
  if (s > kGregorianStart) {
    const std::int32_t a = (Extended(y) / Extended(100.0f)).TruncToInt32();  // int32: centuries
    b = 2 - a + (Extended(a) / Extended(4.0f)).TruncToInt32();
  }

  // extended whole number: days from March 1 to the first of month m, plus 122
  const Extended d = (kMonthFactor * Extended(std::int64_t{m} + 1)).Int();
  // extended, summed left to right: whole days of the years, months, day with time of day
  Extended jd;
  if (y >= 0) {
    jd = (Extended(365.25f) * Extended(y)).Int() + d + Extended(Day) + Extended(1720994.5f) + Extended(b);
  } else {
    // floor(365.25 y) for y < 0, where cutting toward zero would round up
    jd = -(Extended(0.75f) - Extended(365.25f) * Extended(y)).Int() + d + Extended(Day) + Extended(1720994.5f);
  }
  // double: the one rounding of the result
  return jd.ToDouble();
}

}  // namespace kelvane
