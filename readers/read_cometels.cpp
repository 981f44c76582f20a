#include "readers/read_cometels.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string_view>

#include "calendar/extended.h"
#include "calendar/julian_date.h"
#include "elements/ephem_calc.h"
#include "readers/cometels_columns.h"
#include "readers/derived_elements.h"
#include "elements/designation_text.h"
#include "readers/fixed_columns.h"
#include "readers/reader_run.h"
#include "readers/selection.h"
#include "readers/shared_names.h"
#include "readers/single_precision.h"
#include "readers/where_fields.h"
#include "text/routines.h"
#include "text/short_string.h"
#include "readers/where_expression.h"

namespace kelvane {

namespace {

using cometels::ColumnOf;
using cometels::Field;
using cometels::kColumns;
using fixed_columns::CutFields;
using fixed_columns::ReadNumber;
using fixed_columns::Refusal;
using fixed_columns::Text;

using FieldTexts = CometTexts;

// The slope parameter G of m = H + 5 log(delta) + 2.5 G log(r) becomes the ELM line's
// magnitude coefficient 2.5 G.
const Extended kCoefficientPerSlope(2.5);

bool IsBlank(std::string_view field) { return WithoutTrailingBlanks(field).empty(); }

// The designation within the designation-and-name text (without blanks at its ends):
// "C/1995 O1 (Hale-Bopp)" gives "C/1995 O1", "332P-A/Ikeya-Murakami" "332P-A", and a
// text of neither form ("A/2017 U7", "288P") stands whole.
std::string_view DesignationOf(std::string_view text) {
  std::size_t paren = text.find(" (");
  if (paren != std::string_view::npos) return WithoutTrailingBlanks(text.substr(0, paren));
  if (std::size_t n = NumberedCometDesignationLength(text); n > 0) return text.substr(0, n);
  return text;
}

// How a warning names a line whose designation is empty.
constexpr std::string_view kUnnamed = "the line without designation";

// Converts comet lines one at a time into the reader's one record.
class LineConverter {
 public:
  explicit LineConverter(ReaderRun& run) : run_(run) {}

  // Writes the progress line, then the ELM file of Line, or a warning when the line gives
  // no orbit.
  void Convert(const LineText& Line) {
    CutFields(Line, kColumns, texts_);

    std::string_view text = WithoutBlanksAtEnds(Text(texts_, Field::kDesignation));
    if (!run_.Selected({PackedColumns(Line), text, ObjectKind::kComet}, Chosen(Line))) {
      // Another comet, or one --where passes over: converted without a word and not
      // written, so that the reference it carries on to the lines after it is the one a
      // run over every line carries.
      silent_ = true;
      Fill();
      silent_ = false;
      return;
    }
    designation_ = DesignationOf(text);
    Elements.Name = ObjectName(text);
    Elements.ShortName = designation_;

    run_.Reading(Elements.Name);

    if (!Fill()) return;

    // Write pads Name in place, so the file name is taken before.
    const ShortString<64> FileName = run_.unpacked_names()
                                         ? UnpackedCometFileName(designation_)
                                         : ShortString<64>(MakeFileName(Elements.Name));
    ShortString<64> identity;  // one comet is one designation, whatever its blanks
    for (char c : designation_) {
      if (c != ' ') identity.push_back(c);
    }
    const ObjectOfFile object{identity, designation_};
    run_.Write(Elements, FileName, &object);
  }

  // The name of the ELM file that Convert writes for Line, when it writes one.
  static ShortString<12> FileNameOf(const LineText& Line) {
    const auto& column = ColumnOf(Field::kDesignation);
    const std::string_view text =
        WithoutBlanksAtEnds(fixed_columns::Columns(Line, column.first, column.last));
    return MakeFileName(ObjectName(text));
  }

 private:
  // Whether --where, if given, chooses the line: only its fields are taken.
  bool Chosen(std::string_view Line) {
    const where::Expression* where = run_.where();
    if (where == nullptr) return true;
    FillCometFields(texts_, Line, where->needs(), fields_);
    return where->Chooses(fields_);
  }

  // Fills the record from the cut fields; false (with a warning) when the line gives no
  // orbit. Source is set last, so a refused line leaves the carried reference as it was.
  bool Fill() {
    Elements.Comet = true;
    Elements.T0 = 2000.0f;

    float yr = 0;
    float mo = 0;
    double day = 0;
    if (!ReadSingle(Field::kPerihelionYear, yr) || !ReadSingle(Field::kPerihelionMonth, mo) ||
        !ReadDouble(Field::kPerihelionDay, day)) {
      return false;
    }
    const PerihelionDay split = SplitPerihelionDay(day);
    float dy = 0;
    if (!StoreSingle(split.dy, dy)) return Skip(Field::kPerihelionDay, kOutOfRange);
    // JulianDate gives a finite number for every finite argument set.
    Elements.Tp = JulianDate(yr, mo, dy, static_cast<float>(split.hr),
                             static_cast<float>(split.mi));

    if (!ReadDouble(Field::kPerihelionDistance, Elements.q) ||
        !ReadDouble(Field::kEccentricity, Elements.e)) {
      return false;
    }

    // H goes straight from its text into single precision, with a single rounding.
    std::string_view H = Text(texts_, Field::kAbsoluteMagnitude);
    if (!ReadNumber(H, Elements.m0)) {
      double wide = 0;
      return Skip(Field::kAbsoluteMagnitude, ReadNumber(H, wide) ? kOutOfRange : kNotANumber);
    }
    double G = 0;
    if (!ReadDouble(Field::kSlopeParameter, G)) return false;
    // 2.5 G is exact in extended precision; the one rounding is the store.
    Elements.kmag = (kCoefficientPerSlope * Extended(G)).ToFloat();
    if (!std::isfinite(Elements.kmag)) return Skip(Field::kSlopeParameter, kOutOfRange);

    Elements.w = Radians(NumberOr0(Field::kPerihelionArgument));
    Elements.o = Radians(NumberOr0(Field::kNode));
    Elements.i = Radians(NumberOr0(Field::kInclination));

    Elements.JDEpoch = Epoch();

    std::string_view reference = Trim(Text(texts_, Field::kReference));
    if (!reference.empty()) {
      Elements.Source.assign("Ref. ");
      Elements.Source.append(reference);
    }
    return true;
  }

  // 0h TT of the epoch's date; the time of perihelion when all its columns are blank.
  // Otherwise a part that is refused, or that no single-precision number holds, is 0.
  double Epoch() const {
    if (IsBlank(Text(texts_, Field::kEpochYear)) && IsBlank(Text(texts_, Field::kEpochMonth)) &&
        IsBlank(Text(texts_, Field::kEpochDay))) {
      return Elements.Tp;
    }
    return JulianDate(EpochPart(Field::kEpochYear), EpochPart(Field::kEpochMonth),
                      EpochPart(Field::kEpochDay), 0, 0);
  }

  float EpochPart(Field f) const {
    float single = 0;
    return StoreSingle(NumberOr0(f), single) ? single : 0.0f;
  }

  double NumberOr0(Field f) const { return fixed_columns::NumberOr0(Text(texts_, f)); }

  // The field's number, or false after the line's warning.
  bool ReadDouble(Field f, double& value) {
    return ReadNumber(Text(texts_, f), value) || Skip(f, kNotANumber);
  }

  // The field's number as the single-precision argument JulianDate takes it.
  bool ReadSingle(Field f, float& single) {
    double value = 0;
    if (!ReadDouble(f, value)) return false;
    return StoreSingle(value, single) || Skip(f, kOutOfRange);
  }

  static constexpr std::string_view kNotANumber = "is not a number";
  static constexpr std::string_view kOutOfRange = "lies beyond the range of a number";

  // Warns that the line is not written because of field f (unless silent); always false.
  bool Skip(Field f, std::string_view reason) {
    if (!silent_) {
      run_.Skipped(designation_, kUnnamed, Refusal(ColumnOf(f), Text(texts_, f), reason));
    }
    return false;
  }

  // Columns 1-12 without their blanks: the periodic number and orbit type, the packed
  // provisional designation, a fragment letter ("0001P", "CJ95O010", "0003Da").
  static ShortString<12> PackedColumns(std::string_view Line) {
    ShortString<12> packed;
    for (char c : Line.substr(0, cometels::kPackedDesignationWidth)) {
      if (c != ' ') packed.push_back(c);
    }
    return packed;
  }

  ReaderRun& run_;
  OrbitType Elements;  // one record for the run: Source carries over between lines
  FieldTexts texts_{};
  where::ObjectFields fields_;
  std::string_view designation_;  // within the current line
  bool silent_ = false;           // a line of another comet: no warning
};

}  // namespace

void ReadCometEls(TextFile& file, const ReaderContext& context, ReaderTally& tally) {
  ReadOrbitLines<LineConverter>(file, cometels::kShortestOrbitLine, context, tally);
}

void ReadCometEls(std::string_view InFile, const ReaderContext& context, ReaderTally& tally) {
  TextFile file;
  OpenInput(file, InFile, context);
  ReadCometEls(file, context, tally);
}

}  // namespace kelvane
