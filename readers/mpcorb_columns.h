#pragma once
// The columns of an MPCORB orbit line that the database reader takes, in the 1-based,
// inclusive columns of the MPC's description of its export format. This table is the
// only description of the layout; the reader cuts every field by one loop over it.

#include <array>
#include <cstddef>
#include <string_view>

#include "text/short_string.h"

namespace kelvane::mpcorb {

enum class Field : std::size_t {
  kPackedDesignation,    // scanned from its first column, at most 10 characters kept
  kAbsoluteMagnitude,    // H
  kSlopeParameter,       // G
  kEpoch,                // packed date: century letter, two-digit year, month, day
  kMeanAnomaly,          // degrees
  kPerihelionArgument,   // degrees
  kNode,                 // longitude of the ascending node, degrees
  kInclination,          // degrees
  kEccentricity,
  kMeanDailyMotion,      // degrees per day
  kSemimajorAxis,        // AU
  kObservations,         // number of observations
  kArc,                  // span of the observations, "1998-2004" or "12 days"
  kReadableDesignation,  // scanned from its first column after blanks, to the end of the line
  kCount
};

struct Column {
  Field field;
  std::size_t first;  // 1-based
  std::size_t last;   // inclusive; kMaxLine: to the end of the line
};

inline constexpr std::array<Column, static_cast<std::size_t>(Field::kCount)> kColumns{{
    {Field::kPackedDesignation, 1, 10},
    {Field::kAbsoluteMagnitude, 9, 13},
    {Field::kSlopeParameter, 15, 19},
    {Field::kEpoch, 21, 25},
    {Field::kMeanAnomaly, 27, 35},
    {Field::kPerihelionArgument, 38, 46},
    {Field::kNode, 49, 57},
    {Field::kInclination, 60, 68},
    {Field::kEccentricity, 71, 79},
    {Field::kMeanDailyMotion, 81, 91},
    {Field::kSemimajorAxis, 93, 103},
    {Field::kObservations, 118, 122},
    {Field::kArc, 128, 136},
    {Field::kReadableDesignation, 166, kMaxLine},
}};

// Lines of this length or shorter (headings, separators, empty lines) hold no orbit.
inline constexpr std::size_t kLongestNonOrbitLine = 170;

constexpr const Column& ColumnOf(Field f) { return kColumns[static_cast<std::size_t>(f)]; }

// Each field stands at its own index, so the reader can index the cut texts by field.
constexpr bool TableInFieldOrder() {
  for (std::size_t k = 0; k < kColumns.size(); ++k) {
    if (static_cast<std::size_t>(kColumns[k].field) != k) return false;
    if (kColumns[k].first < 1 || kColumns[k].first > kColumns[k].last) return false;
  }
  return true;
}
static_assert(TableInFieldOrder());
// Every numeric field lies within the shortest orbit line.
static_assert(ColumnOf(Field::kArc).last <= kLongestNonOrbitLine);

}  // namespace kelvane::mpcorb
