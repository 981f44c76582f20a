/*
 * Tells from layout alone whether text holds the MPC's orbit database, its one-line comet file or
 * something else. ShapeOfFirstLines passes over blank lines and judges the first other one, by the
 * published header or through ShapeOfLine. Both line tests check the length, then the blank
 * columns between fields, then that chosen fields convert as numbers. The gaps are computed at
 * compile time from the formats' column tables, so a changed column moves the test with it.
 */
#include "readers/line_shape.h"

#include <array>
#include <initializer_list>

#include "readers/cometels_columns.h"
#include "readers/fixed_columns.h"
#include "readers/mpcorb_columns.h"
#include "text/ascii.h"

namespace kelvane {

namespace {

// The first line of the database as the MPC publishes it, above its description.
constexpr std::string_view kDatabaseHeader = "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)";

using fixed_columns::Gap;

// The blank columns between the database's fields, from the packed designation proper
// (1-7) to the semimajor axis (93-103), and the blank after it.
constexpr std::size_t kDatabaseGapCount =
    fixed_columns::GapCount(mpcorb::kColumns, mpcorb::kPackedDesignationWidth,
                            mpcorb::Field::kAbsoluteMagnitude, mpcorb::Field::kSemimajorAxis,
                            /*blank_after=*/true);
constexpr std::array<Gap, kDatabaseGapCount> kDatabaseGaps =
    fixed_columns::GapsBetween<kDatabaseGapCount>(
        mpcorb::kColumns, mpcorb::kPackedDesignationWidth, mpcorb::Field::kAbsoluteMagnitude,
        mpcorb::Field::kSemimajorAxis, /*blank_after=*/true);
static_assert(kDatabaseGaps.front() == Gap{8, 8} && kDatabaseGaps.back() == Gap{104, 104});

// The blank columns between the comet file's fields, from the packed designation (1-12)
// to the designation in column 103.
constexpr std::size_t kCometFileGapCount =
    fixed_columns::GapCount(cometels::kColumns, cometels::kPackedDesignationWidth,
                            cometels::Field::kPerihelionYear, cometels::Field::kDesignation,
                            /*blank_after=*/false);
// The walk starts after column 12 and the year begins at 15, which gives the gap 13-14. Adjacent
// fields, such as the epoch's year, month and day, add none.
constexpr std::array<Gap, kCometFileGapCount> kCometFileGaps =
    fixed_columns::GapsBetween<kCometFileGapCount>(
        cometels::kColumns, cometels::kPackedDesignationWidth, cometels::Field::kPerihelionYear,
        cometels::Field::kDesignation, /*blank_after=*/false);
static_assert(kCometFileGaps.front() == Gap{13, 14} && kCometFileGaps.back() == Gap{101, 102});

template <std::size_t N>
bool AreBlank(std::string_view line, const std::array<Gap, N>& gaps) {
  for (const auto& [first, last] : gaps) {
    // A gap the line does not fully reach counts as a failure, since Columns would return a
    // shortened text and its missing blanks would go unnoticed.
    if (last > line.size()) return false;
    for (char c : fixed_columns::Columns(line, first, last)) {
      if (c != ' ') return false;
    }
  }
  return true;
}

template <typename Field, std::size_t N>
bool AreNumbers(std::string_view line, const std::array<fixed_columns::Column<Field>, N>& table,
                std::initializer_list<Field> fields) {
  // Only whether each field converts matters; the value is dropped and no range is tested. A field
  // of blanks is refused.
  for (Field f : fields) {
    const fixed_columns::Column<Field>& c = table[static_cast<std::size_t>(f)];
    double value = 0;
    if (!fixed_columns::ReadNumber(fixed_columns::Columns(line, c.first, c.last), value)) {
      return false;
    }
  }
  return true;
}

bool IsDatabaseLine(std::string_view line) {
  using mpcorb::Field;
  // The length is tested first, so line[0] is never read from an empty line.
  if (line.size() < mpcorb::kShortestOrbitLine || line[0] == ' ') return false;
  if (!AreBlank(line, kDatabaseGaps)) return false;
  const mpcorb::Column& epoch = mpcorb::ColumnOf(Field::kEpoch);
  // The epoch is packed, as in K205V, so it is tested for letters and digits instead of as a
  // number.
  for (char c : fixed_columns::Columns(line, epoch.first, epoch.last)) {
    if (!IsLetterOrDigit(c)) return false;
  }
  return AreNumbers(line, mpcorb::kColumns,
                    {Field::kMeanAnomaly, Field::kPerihelionArgument, Field::kNode,
                     Field::kInclination, Field::kEccentricity, Field::kMeanDailyMotion,
                     Field::kSemimajorAxis});
}

bool IsCometFileLine(std::string_view line) {
  using cometels::Field;
  // The line must reach column 103, where the designation starts, so the last gap, 101-102, is
  // inside it.
  if (line.size() < cometels::ColumnOf(Field::kDesignation).first) return false;
  if (!AreBlank(line, kCometFileGaps)) return false;
  // The epoch is left out because its columns may be blank in a valid line.
  return AreNumbers(line, cometels::kColumns,
                    {Field::kPerihelionYear, Field::kPerihelionMonth, Field::kPerihelionDay,
                     Field::kPerihelionDistance, Field::kEccentricity,
                     Field::kPerihelionArgument, Field::kNode, Field::kInclination});
}

bool IsBlankLine(std::string_view line) { return line.find_first_not_of(' ') == line.npos; }

}  // namespace

LineShape ShapeOfLine(std::string_view line) {
  if (IsDatabaseLine(line)) return LineShape::kDatabase;
  if (IsCometFileLine(line)) return LineShape::kCometFile;
  return LineShape::kOther;
}

bool IsWholeDatabaseLine(std::string_view line) {
  // The last column of the readable designation, "(433) Eros" and the blanks after it.
  constexpr std::size_t kWholeLine =
      mpcorb::ColumnOf(mpcorb::Field::kReadableDesignation).first +
      mpcorb::kReadableDesignationWidth - 1;
  static_assert(kWholeLine == 194);
  return line.size() >= kWholeLine && IsDatabaseLine(line);
}

LineShape ShapeOfFirstLines(std::string_view text) {
  while (!text.empty()) {
    // With CR LF line ends the LF leaves an empty line behind, which the loop skips as blank.
    // Without a line end, substr takes the rest of the text.
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!IsBlankLine(line)) {
      if (line.starts_with(kDatabaseHeader)) return LineShape::kDatabase;
      return ShapeOfLine(line);
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return LineShape::kOther;
}

// True once the first line that is not blank is there with its line end, the same line
// ShapeOfFirstLines judges. "\n abc" gives false, "\n abc\n" true; blank lines alone give false.
bool HoldsFirstLine(std::string_view text) {
  const std::size_t start = text.find_first_not_of(" \r\n");
  return start != std::string_view::npos && text.find_first_of("\r\n", start) != text.npos;
}

}  // namespace kelvane
