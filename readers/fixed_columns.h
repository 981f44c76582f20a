#pragma once
// Lines of fixed columns, as the MPC's one-line files are laid out: a table of where each
// field stands, the cut of a field from a line, the text of a cut field and the blanks
// rule for a number field.
// Each format keeps its own table of fields (cometels_columns.h, mpcorb_columns.h).

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "text/number_text.h"
#include "text/routines.h"

namespace kelvane::fixed_columns {

// Where field stands in a line, in the 1-based, inclusive columns of the format's own
// description.
template <typename Field>
struct Column {
  Field field;
  std::size_t first;            // 1-based
  std::size_t last;             // inclusive; kMaxLine: to the end of the line
  std::string_view label = {};  // how a warning names the field, where one does
};

// True when each field of the table stands at its own index, so that the cut texts can
// be indexed by field, and each field holds at least one column.
template <typename Field, std::size_t N>
constexpr bool TableInFieldOrder(const std::array<Column<Field>, N>& columns) {
  for (std::size_t k = 0; k < N; ++k) {
    if (static_cast<std::size_t>(columns[k].field) != k) return false;
    if (columns[k].first < 1 || columns[k].first > columns[k].last) return false;
  }
  return true;
}

// Columns first..last (1-based, inclusive) that stand between two fields.
struct Gap {
  std::size_t first;
  std::size_t last;
  friend constexpr bool operator==(const Gap&, const Gap&) = default;
};

// The gaps between the fields from..to of the table, in order, after a field before from
// that ends at column end_before: each run of columns that none of them holds; with
// blank_after, also the column after to. Given: G, the number of gaps (GapCount).
template <std::size_t G, typename Field, std::size_t N>
constexpr std::array<Gap, G> GapsBetween(const std::array<Column<Field>, N>& columns,
                                         std::size_t end_before, Field from, Field to,
                                         bool blank_after) {
  std::array<Gap, G> gaps{};
  std::size_t n = 0;
  for (std::size_t k = static_cast<std::size_t>(from); k <= static_cast<std::size_t>(to); ++k) {
    if (columns[k].first > end_before + 1) gaps[n++] = {end_before + 1, columns[k].first - 1};
    end_before = columns[k].last;
  }
  if (blank_after) gaps[n++] = {end_before + 1, end_before + 1};
  return gaps;
}

// The number of gaps GapsBetween finds with the same arguments.
template <typename Field, std::size_t N>
constexpr std::size_t GapCount(const std::array<Column<Field>, N>& columns,
                               std::size_t end_before, Field from, Field to, bool blank_after) {
  std::size_t n = blank_after ? 1 : 0;
  for (std::size_t k = static_cast<std::size_t>(from); k <= static_cast<std::size_t>(to); ++k) {
    if (columns[k].first > end_before + 1) ++n;
    end_before = columns[k].last;
  }
  return n;
}

// Columns first..last of line (1-based, inclusive), shorter where the line ends first;
// empty when the line ends before first.
inline std::string_view Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first > line.size()) return {};
  return line.substr(first - 1, std::min(last, line.size()) - first + 1);
}

// The text of every field of the table in line, at the field's index.
template <typename Field, std::size_t N>
void CutFields(std::string_view line, const std::array<Column<Field>, N>& columns,
               std::array<std::string_view, N>& texts) {
  for (const Column<Field>& c : columns) {
    texts[static_cast<std::size_t>(c.field)] = Columns(line, c.first, c.last);
  }
}

// The text of field f among the texts CutFields gave.
template <typename Field, std::size_t N>
std::string_view Text(const std::array<std::string_view, N>& texts, Field f) {
  return texts[static_cast<std::size_t>(f)];
}

// The number in a field, by the number-text rule; false (value 0) when it is refused.
// Notes:
// 1. The MPC pads numbers inside their columns, aligned on the point or on the left
//    ("12.8 " for H): the rule takes blanks in front, and the ones behind are dropped
//    here. A field of blanks only stays refused.
template <typename Number>
bool ReadNumber(std::string_view field, Number& value) {
  return ConvertNumber(WithoutTrailingBlanks(field), value) == 0;
}

// How a warning names a field the reader refuses: the <label> "<text>" (columns
// <first>-<last>) <reason>, such as: the eccentricity "0.99e   " (columns 42-49) is not a
// number.
template <typename Field>
std::string Refusal(const Column<Field>& c, std::string_view text, std::string_view reason) {
  std::string message("the ");
  message.append(c.label).append(" \"").append(text).append("\" (columns ");
  message.append(std::to_string(c.first)).append("-").append(std::to_string(c.last)).append(") ");
  return message.append(reason);
}

// The number in a field, or 0 when it is refused.
inline double NumberOr0(std::string_view field) {
  double value = 0;
  ReadNumber(field, value);
  return value;
}

}  // namespace kelvane::fixed_columns
