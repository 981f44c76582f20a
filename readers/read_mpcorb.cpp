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
#include "readers/shared_names.h"
#include "readers/where_fields.h"
#include "text/ascii.h"
#include "text/routines.h"
#include "text/short_string.h"
#include "readers/where_expression.h"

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

using FieldTexts = DatabaseTexts;

constexpr std::size_t kMaxDesignation = 10;

// The packed forms: numbers as 5 digits, from 100000 on as a letter A-Z and 4 digits,
// from 360000 on as a letter a-z and 4 digits, from 620000 on as "~" and 4 base-62
// characters; provisional designations with a cycle count of 360 and more hold a
// lower-case letter, those of cycle 620 and more begin with "_".
bool IsPackedDesignationChar(char c) { return IsLetterOrDigit(c) || c == '~' || c == '_'; }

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
// designation and the blanks after it up to 10 characters. A designation longer than 10
// characters, "2026 CZ6190", is stored without its blank, "2026CZ6190": cut at the tenth
// character it would read as another object's designation, "2026 CZ619".
void TakeReadableDesignation(std::string_view field, ShortString<kMaxDesignation>& Name) {
  Name.clear();
  field = WithoutLeadingBlanks(field);
  // The designation proper ends at its second blank.
  std::size_t end = 0;
  for (int blanks = 0; end < field.size() && IsReadableDesignationChar(field[end]); ++end) {
    if (field[end] == ' ' && ++blanks == 2) break;
  }
  if (end > kMaxDesignation && field.front() != '(') {
    for (char c : field.substr(0, end)) {
      if (c != ' ') Name.push_back(c);
    }
    return;
  }
  for (char c : field) {
    if (Name.full() || !IsReadableDesignationChar(c)) break;
    Name.push_back(c);
  }
  if (!Name.empty() && Name.front() == '(') Name.push_back(')');
}

static_assert(ColumnOf(Field::kEpoch).last - ColumnOf(Field::kEpoch).first + 1 == 5);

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
    const ObjectIds ids{Elements.ShortName, readable.substr(0, mpcorb::kReadableDesignationWidth),
                        ObjectKind::kMinorPlanet};
    if (!run_.Selected(ids, Chosen(texts))) return;
    TakeReadableDesignation(readable, Elements.Name);
    run_.Reading(Elements.Name);

    // Write right-aligns ShortName in place, so the name is taken before.
    const ShortString<12> FileName = FileNameFor(Elements.ShortName);

    if (!Fill(texts)) {
      // The object of a set skipped is still in the database: --prune keeps its files.
      run_.KeepName(FileName, /*written=*/false);
      return;
    }
    // Packed names are the objects' own; an unpacked name may be another object's packed
    // one ("433" of a line damaged so, and 433 Eros).
    const ShortString<kMaxDesignation> packed = Elements.ShortName;
    const bool unpacked = run_.unpacked_names() && UnpackedDesignation(packed).has_value();
    const ObjectOfFile object{packed, packed, unpacked};
    run_.Write(Elements, FileName, run_.unpacked_names() ? &object : nullptr);
  }

  // The name of the ELM file that Convert writes for Line, when it writes one.
  ShortString<12> FileNameOf(const LineText& Line) const {
    const auto& column = ColumnOf(Field::kPackedDesignation);
    ShortString<kMaxDesignation> packed;
    TakePackedDesignation(fixed_columns::Columns(Line, column.first, column.last), packed);
    return FileNameFor(packed);
  }

 private:
  // The file name of the packed designation packed: itself, or with --names unpacked the
  // unpacked designation; a designation that does not unpack keeps its packed name.
  ShortString<12> FileNameFor(const ShortString<kMaxDesignation>& packed) const {
    std::optional<ShortString<12>> unpacked;
    if (run_.unpacked_names()) unpacked = UnpackedDesignation(packed);
    return unpacked.value_or(packed.view());
  }

  // Whether --where, if given, chooses the line: only its fields are taken, and a line
  // passed over is never formatted.
  bool Chosen(const FieldTexts& texts) {
    const where::Expression* where = run_.where();
    if (where == nullptr) return true;
    FillDatabaseFields(texts, Elements.ShortName, where->needs(), fields_);
    return where->Chooses(fields_);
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

    Elements.JDEpoch = DatabaseEpoch(Text(texts, Field::kEpoch));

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
  where::ObjectFields fields_;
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
