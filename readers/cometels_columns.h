#pragma once
// The columns of a line of the MPC's one-line comet file (CometEls.txt) that the comet
// file reader takes, in the 1-based, inclusive columns of the MPC's description of the
// format. This table is the only description of the layout; the reader cuts every field
// by one loop over it. Columns 1-12 (periodic number, orbit type, packed provisional
// designation) only serve to find the comets a run is to convert.

#include <array>
#include <cstddef>

#include "readers/fixed_columns.h"
#include "text/short_string.h"

namespace kelvane::cometels {

enum class Field : std::size_t {
  kPerihelionYear,      // time of perihelion, TT
  kPerihelionMonth,
  kPerihelionDay,       // with its fraction
  kPerihelionDistance,  // q, AU
  kEccentricity,
  kPerihelionArgument,  // degrees, J2000
  kNode,                // longitude of the ascending node, degrees, J2000
  kInclination,         // degrees, J2000
  kEpochYear,           // epoch of osculation, 0h TT; all three may be blank
  kEpochMonth,
  kEpochDay,
  kAbsoluteMagnitude,   // H; a two-digit negative H puts its sign in the first column
  kSlopeParameter,      // G of m = H + 5 log(delta) + 2.5 G log(r)
  kDesignation,         // designation and name, "C/1995 O1 (Hale-Bopp)", "1P/Halley"
  kReference,           // to the end of the line: "MPC194091", "MPEC 2026-K60", "98, 1083"
  kCount
};

// Every field has a label: a warning names the field it refuses.
using Column = fixed_columns::Column<Field>;

inline constexpr std::array<Column, static_cast<std::size_t>(Field::kCount)> kColumns{{
    {Field::kPerihelionYear, 15, 18, "perihelion year"},
    {Field::kPerihelionMonth, 20, 21, "perihelion month"},
    {Field::kPerihelionDay, 23, 29, "perihelion day"},
    {Field::kPerihelionDistance, 31, 39, "perihelion distance"},
    {Field::kEccentricity, 42, 49, "eccentricity"},
    {Field::kPerihelionArgument, 52, 59, "argument of perihelion"},
    {Field::kNode, 62, 69, "longitude of the node"},
    {Field::kInclination, 72, 79, "inclination"},
    {Field::kEpochYear, 82, 85, "epoch year"},
    {Field::kEpochMonth, 86, 87, "epoch month"},
    {Field::kEpochDay, 88, 89, "epoch day"},
    {Field::kAbsoluteMagnitude, 91, 95, "absolute magnitude"},
    {Field::kSlopeParameter, 97, 100, "slope parameter"},
    {Field::kDesignation, 103, 158, "designation"},
    {Field::kReference, 160, kMaxLine, "reference"},
}};

// Columns 1-12 hold the packed designation: periodic number, orbit type, packed
// provisional designation or fragment letter.
inline constexpr std::size_t kPackedDesignationWidth = 12;

// Lines shorter than this hold no orbit and are passed over without a message; the
// shortest orbit line still holds every number, up to the slope parameter.
inline constexpr std::size_t kShortestOrbitLine = 100;

constexpr const Column& ColumnOf(Field f) { return kColumns[static_cast<std::size_t>(f)]; }

static_assert(fixed_columns::TableInFieldOrder(kColumns));
static_assert(ColumnOf(Field::kSlopeParameter).last == kShortestOrbitLine);
// The epoch's three parts are adjacent, columns 82-89: the reader tests them for blanks
// together.
static_assert(ColumnOf(Field::kEpochMonth).first == ColumnOf(Field::kEpochYear).last + 1);
static_assert(ColumnOf(Field::kEpochDay).first == ColumnOf(Field::kEpochMonth).last + 1);

}  // namespace kelvane::cometels
