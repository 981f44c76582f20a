#include "readers/line_shape.h"

#include <array>
#include <initializer_list>

#include "readers/cometels_columns.h"
#include "readers/fixed_columns.h"
#include "readers/mpcorb_columns.h"
#include "text/ascii.h"

namespace kelvane {

namespace {

template <typename Field, std::size_t N>
bool AreNumbers(std::string_view line, const std::array<fixed_columns::Column<Field>, N>& table,
                std::initializer_list<Field> fields) {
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
  if (line.size() < mpcorb::kShortestOrbitLine || line[0] == ' ') return false;
  const mpcorb::Column& epoch = mpcorb::ColumnOf(Field::kEpoch);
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
  if (line.size() < cometels::ColumnOf(Field::kDesignation).first) return false;
  return AreNumbers(line, cometels::kColumns,
                    {Field::kPerihelionYear, Field::kPerihelionMonth, Field::kPerihelionDay,
                     Field::kPerihelionDistance, Field::kEccentricity,
                     Field::kPerihelionArgument, Field::kNode, Field::kInclination});
}

}  // namespace

LineShape ShapeOfLine(std::string_view line) {
  if (IsDatabaseLine(line)) return LineShape::kDatabase;
  if (IsCometFileLine(line)) return LineShape::kCometFile;
  return LineShape::kOther;
}

LineShape ShapeOfFirstLines(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    if (LineShape shape = ShapeOfLine(text.substr(0, end)); shape != LineShape::kOther) {
      return shape;
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return LineShape::kOther;
}

}  // namespace kelvane
