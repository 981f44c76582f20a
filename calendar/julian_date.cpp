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

constexpr Extended kMinutesPerHour(60.0f);
constexpr Extended kHoursPerDay(24.0f);
constexpr Extended kOne(1.0f);              // year shift for January and February
constexpr Extended kTwelve(12.0f);          // month shift for January and February
constexpr Extended kHundred(100.0f);        // month weight in the Gregorian test; years per century
constexpr Extended kTenThousand(10000.0f);  // day weight in the Gregorian test
constexpr Extended kFour(4.0f);             // every fourth century keeps its leap day
constexpr Extended kDaysPerYear(365.25f);   // days per Julian year
constexpr Extended kThreeQuarters(0.75f);   // offset of the year term for negative years
// Places the count on the Julian Date scale: 1720994.5 + 122 + day 1 is March 1 of year 0.
constexpr Extended kDayOffset(1720994.5f);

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
  Hour = (Extended(Hour) + Extended(Minute) / kMinutesPerHour).ToFloat();
  // single: whole day plus time of day
  Day = (Extended(Day) + Extended(Hour) / kHoursPerDay).ToFloat();

  // int32: the year begins in March; January and February are months 13 and 14
  std::int32_t y;
  std::int32_t m;
  if (Month < 3.0f) {
    y = (Extended(Year) - kOne).TruncToInt32();
    m = (Extended(Month) + kTwelve).TruncToInt32();
  } else {
    y = Extended(Year).TruncToInt32();
    m = Extended(Month).TruncToInt32();
  }

  // extended: the unshifted date as year + month / 100 + day / 10000, summed left to right
  const Extended s = Extended(Year) + Extended(Month) / kHundred + Extended(Day) / kTenThousand;
  std::int32_t b = 0;  // int32: Gregorian correction, days
  if (s > kGregorianStart) {
    const std::int32_t a = (Extended(y) / kHundred).TruncToInt32();  // int32: centuries
    b = 2 - a + (Extended(a) / kFour).TruncToInt32();
  }

  // extended whole number: days from March 1 to the first of month m, plus 122
  const Extended d = (kMonthFactor * Extended(std::int64_t{m} + 1)).Int();
  // extended, summed left to right: whole days of the years, months, day with time of day
  Extended jd;
  if (y >= 0) {
    jd = (kDaysPerYear * Extended(y)).Int() + d + Extended(Day) + kDayOffset + Extended(b);
  } else {
    // floor(365.25 y) for y < 0, where cutting toward zero would round up
    jd = -(kThreeQuarters - kDaysPerYear * Extended(y)).Int() + d + Extended(Day) + kDayOffset;
  }
  // double: the one rounding of the result
  return jd.ToDouble();
}

}  // namespace kelvane
