#pragma once
// The columns of an MPCORB orbit line that the database reader takes, in the 1-based,
// inclusive columns of the MPC's description of its export format. This table is the
// only description of the layout; the reader cuts every field by one loop over it.

#include <array>
#include <cstddef>

#include "readers/fixed_columns.h"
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
  kUncertainty,          // U, 0-9, or a letter (E, D, F) that is no number
  kObservations,         // number of observations
  kOppositions,          // number of oppositions
  kArc,                  // span of the observations, "1998-2004" or "12 days"
  kFlags,                // four hexadecimal digits: orbit type and class flags
  kReadableDesignation,  // scanned from its first column after blanks, to the end of the line
  kCount
};

// The one field a warning names, the mean daily motion, has a label.
using Column = fixed_columns::Column<Field>;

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
    {Field::kMeanDailyMotion, 81, 91, "mean daily motion"},
    {Field::kSemimajorAxis, 93, 103},
    {Field::kUncertainty, 106, 106},
    {Field::kObservations, 118, 122},
    {Field::kOppositions, 124, 126},
    {Field::kArc, 128, 136},
    {Field::kFlags, 162, 165},
    {Field::kReadableDesignation, 166, kMaxLine},
}};

// The packed designation proper fills columns 1-7 ("00433", "K07Tf8A"), and column 8 is
// blank; the reader scans kPackedDesignation from column 1 to its first blank, so its
// declared columns 1-10 overlap H (9-13) without taking from it.
inline constexpr std::size_t kPackedDesignationWidth = 7;

// The readable designation with the name, "(433) Eros", fills at most 29 columns from
// column 166, up to the date of the last observation in column 195.
inline constexpr std::size_t kReadableDesignationWidth = 29;

// Lines shorter than this (headings, separators, empty lines: 170 characters or fewer)
// hold no orbit.
inline constexpr std::size_t kShortestOrbitLine = 171;

constexpr const Column& ColumnOf(Field f) { return kColumns[static_cast<std::size_t>(f)]; }

static_assert(fixed_columns::TableInFieldOrder(kColumns));
static_assert(kPackedDesignationWidth + 1 < ColumnOf(Field::kAbsoluteMagnitude).first);
// Every numeric field lies within the shortest orbit line.
static_assert(ColumnOf(Field::kFlags).last < kShortestOrbitLine);

}  // namespace kelvane::mpcorb
