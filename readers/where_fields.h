#pragma once
// The fields that --where compares, taken from the fixed columns of a database or comet
// file line: only those the expression needs, each missing where the line does not give it.

#include <array>
#include <string_view>

#include "readers/cometels_columns.h"
#include "readers/mpcorb_columns.h"
#include "readers/object_fields.h"

namespace kelvane {

// The cut fields of a line (fixed_columns::CutFields), at their field's index.
using DatabaseTexts = std::array<std::string_view, mpcorb::kColumns.size()>;
using CometTexts = std::array<std::string_view, cometels::kColumns.size()>;

// Fills fields from a database line, for the quantities of needs.
// Given: texts, the line's cut fields; packed, its packed designation.
// Notes: 1. A blank or zero H or G, which the reader replaces by its default, is
//           missing; so is a U that is a letter (E, D, F) or blank, and the flags when
//           they are not hexadecimal digits.
//        2. number is the permanent number of a numbered object's packed designation.
void FillDatabaseFields(const DatabaseTexts& texts, std::string_view packed,
                        where::QuantitySet needs, where::ObjectFields& fields);

// Fills fields from a comet file line, for the quantities of needs.
// Given: texts, the line's cut fields; line, the line (its columns 1-4 hold the periodic
//        number).
// Notes: 1. The comet file has no M, n, U, obs, opp or flags; an epoch of blanks is
//           missing.
//        2. number is the periodic number: 1 of "0001P".
void FillCometFields(const CometTexts& texts, std::string_view line, where::QuantitySet needs,
                     where::ObjectFields& fields);

}  // namespace kelvane
