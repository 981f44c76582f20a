#include "readers/read_mpcorb.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "calendar/extended.h"
#include "calendar/julian_date.h"
#include "elements/ephem_calc.h"
#include "readers/derived_elements.h"
#include "elements/designation_text.h"
#include "readers/fixed_columns.h"
#include "readers/mpcorb_columns.h"
#include "readers/reader_run.h"
#include "readers/selection.h"
#include "text/ascii.h"
#include "text/routines.h"
#include "text/short_string.h"

namespace kelvane {

namespace {

using fixed_columns::CutFields;
using fixed_columns::NumberOr0;
using fixed_columns::ReadNumber;
using fixed_columns::Refusal;
using fixed_columns::Text;
using mpcorb::ColumnOf;
using mpcorb::Field;
using mpcorb::kColumns;

using FieldTexts = std::array<std::string_view, kColumns.size()>;

constexpr std::size_t kMaxDesignation = 10;

// Today's packed forms: numbers as 5 digits, from 100000 on as a letter A-Z and 4 digits,
// from 360000 on as a letter a-z and 4 digits, from 620000 on as "~" and 4 base-62
// characters; provisional designations with a cycle count of 360 and more hold a
// lower-case letter.
bool IsPackedDesignationChar(char c) { return IsLetterOrDigit(c) || c == '~'; }

bool IsReadableDesignationChar(char c) {
  return c == ' ' || c == '(' || IsDigit(c) || IsUpper(c);
}

void TakePackedDesignation(std::string_view field, ShortString<kMaxDesignation>& ShortName) {
  ShortName.clear();
  for (char c : field) {
    if (!IsPackedDesignationChar(c)) break;
    ShortName.push_back(c);
  }
}

// A numbered object, "(433) Eros", gives "(433)"; a provisional one, "2011 HP", its
// designation and the blanks after it up to 10 characters.
void TakeReadableDesignation(std::string_view field, ShortString<kMaxDesignation>& Name) {
  Name.clear();
  for (char c : WithoutLeadingBlanks(field)) {
    if (Name.full() || !IsReadableDesignationChar(c)) break;
    Name.push_back(c);
  }
  if (!Name.empty() && Name.front() == '(') Name.push_back(')');
}

static_assert(ColumnOf(Field::kEpoch).last - ColumnOf(Field::kEpoch).first + 1 == 5);

// Julian Date of a packed epoch such as K205V (2020 May 31). Century letter I, J, K: 18,
// 19, 20; month letters A..C: 10..12; day letters A..V: 10..31 (ToNum's letter values).
// packed: the epoch's five columns, which every orbit line holds.
double DecodeEpoch(std::string_view packed) {
  double year_in_century = NumberOr0(packed.substr(1, 2));
  double y = (Extended(year_in_century) + Extended(100 * int{ToNum(packed[0])})).ToDouble();
  float m = ToNum(packed[3]);
  float d = ToNum(packed[4]);
  return JulianDate(static_cast<float>(y), m, d, 0, 0);
}

// An angle field in radians; a refused text counts as 0.
double AngleOf(std::string_view degrees) { return Radians(NumberOr0(degrees)); }

// How a warning names a line whose packed designation is empty.
constexpr std::string_view kUnnamed = "the line without packed designation";

// Converts orbit lines one at a time into the reader's one record.
class LineConverter {
 public:
  explicit LineConverter(ReaderRun& run) : run_(run) {}

  // Writes the progress line, then the ELM file of Line, or a warning when the line gives
  // no usable orbit.
  void Convert(const LineText& Line) {
    FieldTexts texts;
    CutFields(Line, kColumns, texts);

    TakePackedDesignation(Text(texts, Field::kPackedDesignation), Elements.ShortName);
    const std::string_view readable = Text(texts, Field::kReadableDesignation);
    // Other objects are passed over without a word (a line keeps nothing for the next).
    const ObjectIds ids{Elements.ShortName, readable.substr(0, mpcorb::kReadableDesignationWidth)};
    if (!run_.Selected(ids)) return;
    TakeReadableDesignation(readable, Elements.Name);
    run_.Reading(Elements.Name);

    // Write right-aligns ShortName in place, so the name is taken before.
    const ShortString<kMaxDesignation> FileName = FileNameFor(Elements.ShortName);

    if (!Fill(texts)) {
      // A set skipped counts as written for --prune, under either name: its object is
      // still in the database.
      run_.KeepName(Elements.ShortName);
      if (std::optional<ShortString<kMaxDesignation>> other =
              UnpackedDesignation(Elements.ShortName)) {
        run_.KeepName(*other);
      }
      return;
    }
    run_.Write(Elements, FileName);
  }

  // The name of the ELM file that Convert writes for Line, when it writes one.
  ShortString<kMaxDesignation> FileNameOf(const LineText& Line) const {
    const auto& column = ColumnOf(Field::kPackedDesignation);
    ShortString<kMaxDesignation> packed;
    TakePackedDesignation(fixed_columns::Columns(Line, column.first, column.last), packed);
    return FileNameFor(packed);
  }

 private:
  // The file name of the packed designation packed: itself, or with --names unpacked the
  // unpacked designation; a designation that does not unpack keeps its packed name.
  ShortString<kMaxDesignation> FileNameFor(const ShortString<kMaxDesignation>& packed) const {
    if (!run_.unpacked_names()) return packed;
    return UnpackedDesignation(packed).value_or(packed);
  }

  // Fills the record from the cut fields; false (with a warning) when the line gives no
  // usable orbit.
  bool Fill(const FieldTexts& texts) {
    Elements.Comet = false;
    Elements.T0 = 2000.0f;

    if (!ReadNumber(Text(texts, Field::kAbsoluteMagnitude), Elements.m0) || Elements.m0 == 0) {
      Elements.m0 = 14.0f;
    }
    if (!ReadNumber(Text(texts, Field::kSlopeParameter), Elements.kmag) || Elements.kmag == 0) {
      Elements.kmag = 0.15f;
    }

    Elements.JDEpoch = DecodeEpoch(Text(texts, Field::kEpoch));

    double M = NumberOr0(Text(texts, Field::kMeanAnomaly));
    double n = 0;
    std::string_view n_text = Text(texts, Field::kMeanDailyMotion);
    bool n_read = ReadNumber(n_text, n);
    if (!n_read || n == 0) {
      run_.Skipped(Elements.ShortName, kUnnamed,
                   Refusal(ColumnOf(Field::kMeanDailyMotion), n_text,
                           n_read ? "is 0" : "is not a number"));
      return false;
    }
    Elements.Tp = PerihelionTime(Elements.JDEpoch, M, n);

    Elements.w = AngleOf(Text(texts, Field::kPerihelionArgument));
    Elements.o = AngleOf(Text(texts, Field::kNode));
    Elements.i = AngleOf(Text(texts, Field::kInclination));

    Elements.e = NumberOr0(Text(texts, Field::kEccentricity));
    Elements.q = PerihelionDistance(Elements.e, NumberOr0(Text(texts, Field::kSemimajorAxis)));

    if (!std::isfinite(Elements.Tp) || !std::isfinite(Elements.q)) {
      run_.Skipped(Elements.ShortName, kUnnamed,
                   "its time of perihelion or perihelion distance lies beyond the range of a "
                   "number");
      return false;
    }

    Elements.Source.assign("From ");
    Elements.Source.append(Trim(Text(texts, Field::kObservations)));
    Elements.Source.append(" Observations, ");
    Elements.Source.append(Trim(Text(texts, Field::kArc)));
    return true;
  }

  ReaderRun& run_;
  OrbitType Elements;  // one record for the run
};

}  // namespace

void ReadMPCOrb(TextFile& file, const ReaderContext& context, ReaderTally& tally) {
  ReadOrbitLines<LineConverter>(file, mpcorb::kShortestOrbitLine, context, tally);
}

void ReadMPCOrb(std::string_view InFile, const ReaderContext& context, ReaderTally& tally) {
  TextFile file;
  OpenInput(file, InFile, context);
  ReadMPCOrb(file, context, tally);
}

}  // namespace kelvane
