#include "readers/read_elems.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/julian_date.h"
#include "elements/ephem_calc.h"
#include "readers/block_fields.h"
#include "readers/comet_dialogue.h"
#include "readers/derived_elements.h"
#include "elements/designation_text.h"
#include "readers/reader_run.h"
#include "readers/selection.h"
#include "readers/shared_names.h"
#include "readers/single_precision.h"
#include "text/ascii.h"
#include "text/console.h"
#include "text/number_text.h"
#include "text/routines.h"
#include "text/short_string.h"
#include "text/run_end.h"
#include "text/string_rules.h"
#include "text/text_file.h"

namespace kelvane {

namespace {

// Element labels: the element named in "Error while decoding <label> for <name>".
constexpr std::string_view kEpoch = "Epoch";
constexpr std::string_view kPerihelionTime = "Perihelion Time";
constexpr std::string_view kMeanAnomaly = "Mean Anomaly";
constexpr std::string_view kPerihelionDistance = "Perihelion Distance";
constexpr std::string_view kEquinox = "Aequinox";
constexpr std::string_view kArgumentOfPerihelion = "Argument of Perihelion";
constexpr std::string_view kSemimajorAxis = "Semimajor Axis";
constexpr std::string_view kLongitudeOfNode = "Longitude of Node";
constexpr std::string_view kEccentricity = "Excentricity";
constexpr std::string_view kInclination = "Inclination";
constexpr std::string_view kMagnitude = "Magnitude";
constexpr std::string_view kSlopeFactor = "Slope Factor";

// The lines a block holds, as the decoding-error report says what was expected, in the
// MPC's layout; every number written with as many digits as the MPC gives it.
constexpr std::string_view kEpochLine = "\"Epoch yyyy Mon. dd.d TT = JDT jjjjjjj.j\"";
constexpr std::string_view kCometTimeLine = "\"T yyyy Mon. dd.ddddd TT\"";
constexpr std::string_view kMeanAnomalyLine = "\"M ddd.ddddd (2000.0)\"";
constexpr std::string_view kTimeLine =
    "\"T yyyy Mon. dd.ddddd TT\" or \"M ddd.ddddd (2000.0)\"";
constexpr std::string_view kDistanceLine = "\"q q.qqqqqq (2000.0)\"";
constexpr std::string_view kPerihelionLine = "\"Peri. ddd.ddddd\"";
constexpr std::string_view kCometNodeLine = "\"Node ddd.ddddd\"";
constexpr std::string_view kAxisLine = "\"a a.aaaaaaa Node ddd.ddddd\"";
constexpr std::string_view kEccentricityLine = "\"e e.eeeeeee Incl. ddd.ddddd\"";
constexpr std::string_view kMagnitudeLine = "\"H hh.hh G g.gg\"";

// Where the number stands after each keyword, counted from the keyword's first position.
// "JDT" and "Node" pass over the one character after them ("JDT 2453358.5",
// "JDT=2453358.5"); "Peri." and "Incl." take the number right after their point.
constexpr int kAfterParenthesis = 1;
constexpr int kAfterLetter = 1;  // "H", "G"
constexpr int kAfterJDT = 4;
constexpr int kAfterNode = 5;
constexpr int kAfterPoint = 5;  // "Peri.", "Incl."

// Positions on a comet's time line "T 1997 Mar.  9.5 TT".
constexpr int kYearPos = 2;
constexpr int kMonthPos = 8;
constexpr int kMonthLength = 4;
constexpr int kDayPos = 12;
// The MPC writes September "Sept.": its point stands where the day begins.
constexpr int kDayPosAfterSept = 13;

// The number of a line kind that starts right after its identifying letter
// ("q   0.91", "a   2.767", "e   0.079", "M  60.5").
constexpr int kAfterFirstLetter = 2;

// Cuts of a reference text: a "Ref." line and the line after a "From" line.
constexpr int kRefLength = 75;
constexpr int kFromLength = 36;

// Decodes the blocks of one input file, one after another, into Elements.
class BlockReader {
 public:
  BlockReader(TextFile& Lst, ReaderRun& run) : Lst_(Lst), run_(run), console_(run.console()) {}

  void Run() {
    SkipEmptyLines(Lst_, Line_);
    while (!Lst_.AtEndOfText()) {
      run_.Tick();
      DecodeBlock();
      SkipEmptyLines(Lst_, Line_);
    }
  }

 private:
  // A block of an object not selected is decoded all the same, without questions and
  // without a file: its lines and its reference then carry on to the blocks after it as
  // in a run over every block.
  void DecodeBlock() {
    TakeName();
    selected_ = run_.Selected({{}, Line_});
    if (selected_) AskDesignation();
    ReadEpoch();
    ReadTimeLine();
    if (Elements_.Comet) ReadPerihelionDistance();
    ReadEquinox();
    ReadPerihelion();
    ReadNodeLine();
    ReadEccentricityLine();
    ReadMagnitudes();
    ApplyReferenceRule();
    if (!Elements_.Comet) DeriveMinorPlanetElements();
    WriteFile();
  }

  // The name line gives Name and, from Name, the ELM file name.
  void TakeName() {
    Elements_.Name = ObjectName(Line_);
    FileName_ = MakeFileName(Elements_.Name);
  }

  void AskDesignation() {
    console_.WriteLine();
    run_.Reading(Elements_.Name);
    console_.Write(Text(" Enter Designation for ", Elements_.Name, ": "));
    console_.ReadAnswer(Elements_.ShortName);
  }

  // The epoch line is optional for a comet; without it the line read is the time line.
  void ReadEpoch() {
    NextLine(kEpochLine);
    int p = Search("JDT", Line_);
    if (p == 0) {
      Elements_.JDEpoch = -1;  // no epoch yet: a block's own numbers are never negative
      expected_ = kTimeLine;
      return;
    }
    Elements_.JDEpoch = NumberFrom(p + kAfterJDT, kEpoch);
    NextLine(kTimeLine);
  }

  void ReadTimeLine() {
    if (FirstChar() != 'T' && FirstChar() != 'M') Fail(kPerihelionTime);
    Elements_.Comet = FirstChar() == 'T';
    if (Elements_.Comet) {
      expected_ = kCometTimeLine;
      ReadPerihelionDate();
    } else {
      if (Elements_.JDEpoch < 0) {  // a minor planet's orbit needs its epoch
        expected_ = kEpochLine;
        Fail(kEpoch);
      }
      expected_ = kMeanAnomalyLine;
      M_ = NumberFrom(kAfterFirstLetter, kMeanAnomaly);
    }
  }

  // "T 1997 Mar.  9.5 TT": year, month form and day with its fraction.
  void ReadPerihelionDate() {
    double yr = NumberFrom(kYearPos, kPerihelionTime);
    std::string_view form = Substring(Line_, kMonthPos, kMonthLength);
    int mo = MonthOfForm(form);
    if (mo == 0) Fail(kPerihelionTime);
    bool sept_point = form == "Sept" && Line_.size() >= kDayPos && Line_.at(kDayPos) == '.';
    const PerihelionDay split =
        SplitPerihelionDay(NumberFrom(sept_point ? kDayPosAfterSept : kDayPos, kPerihelionTime));
    float day;  // the year (at most six digits), hour and minute always fit a single
    if (!StoreSingle(split.dy, day)) Fail(kPerihelionTime);
    Elements_.Tp = JulianDate(static_cast<float>(yr), static_cast<float>(mo), day,
                              static_cast<float>(split.hr), static_cast<float>(split.mi));
    if (Elements_.JDEpoch < 0) Elements_.JDEpoch = Elements_.Tp;
  }

  void ReadPerihelionDistance() {
    NextLine(kDistanceLine);
    ExpectFirst('q', kPerihelionDistance);
    Elements_.q = NumberFrom(kAfterFirstLetter, kPerihelionDistance);
  }

  // In the current line: a comet's q line or a minor planet's time line.
  void ReadEquinox() {
    int p = Find("(", kEquinox);
    Single(NumberFrom(p + kAfterParenthesis, kEquinox), Elements_.T0, kEquinox);
  }

  void ReadPerihelion() {
    NextLine(kPerihelionLine);
    int p = Find("Peri.", kArgumentOfPerihelion);
    Elements_.w = Radians(NumberFrom(p + kAfterPoint, kArgumentOfPerihelion));
  }

  // A minor planet's node line also carries its semimajor axis; a comet's is not examined
  // at its start.
  void ReadNodeLine() {
    NextLine(Elements_.Comet ? kCometNodeLine : kAxisLine);
    if (!Elements_.Comet) {
      ExpectFirst('a', kSemimajorAxis);
      a_ = NumberFrom(kAfterFirstLetter, kSemimajorAxis);
      if (a_ == 0) Fail(kSemimajorAxis);  // no mean motion for a zero axis
    }
    int p = Find("Node", kLongitudeOfNode);
    Elements_.o = Radians(NumberFrom(p + kAfterNode, kLongitudeOfNode));
  }

  void ReadEccentricityLine() {
    NextLine(kEccentricityLine);
    ExpectFirst('e', kEccentricity);
    Elements_.e = NumberFrom(kAfterFirstLetter, kEccentricity);
    int p = Find("Incl.", kInclination);
    Elements_.i = Radians(NumberFrom(p + kAfterPoint, kInclination));
  }

  // A comet's magnitudes come from the console; the line read is then only where the
  // reference rule begins.
  void ReadMagnitudes() {
    NextLine(kMagnitudeLine);
    if (Elements_.Comet) {
      if (selected_) AskCometMagnitudes(console_, Elements_.m0, Elements_.kmag);
      return;
    }
    int h = Find("H", kMagnitude);
    Single(NumberFrom(h + kAfterLetter, kMagnitude), Elements_.m0, kMagnitude);
    int g = Find("G", kSlopeFactor);
    NumberFrom(g + kAfterLetter, kSlopeFactor);  // the whole run must be a number
    std::string_view digits = CutAfterHundredths(NumberRun(Line_, g + kAfterLetter));
    if (ConvertNumber(digits, Elements_.kmag) != 0) Fail(kSlopeFactor);
  }

  // Source from a "Ref." line, or from the "from" line after a "From" line; a "P" line
  // (the minor planet's period) is passed over first. The lines read here keep their
  // leading blanks. Without a reference Source stays as the last block left it.
  void ApplyReferenceRule() {
    if (FirstChar() == 'P') Lst_.ReadLine(Line_);
    if (Search("Ref.", Line_) != 0) {
      Elements_.Source = Substring(Line_, 1, kRefLength);
    } else if (Search("From", Line_) != 0) {
      Lst_.ReadLine(Line_);
      if (Search("from", Line_) != 0) Elements_.Source = Substring(Line_, 1, kFromLength);
    }
  }

  // q, the mean motion and Tp from a, e, M and the epoch.
  void DeriveMinorPlanetElements() {
    expected_ = {};
    Elements_.q = PerihelionDistance(Elements_.e, a_);
    if (!std::isfinite(Elements_.q)) Fail(kPerihelionDistance);
    double n = MeanDailyMotion(a_);
    if (!std::isfinite(n)) Fail(kPerihelionTime);
    Elements_.Tp = PerihelionTime(Elements_.JDEpoch, M_, n);
    if (!std::isfinite(Elements_.Tp)) Fail(kPerihelionTime);
  }

  void WriteFile() {
    if (!selected_) return;
    run_.Creating(FileName_);
    // One object is one name line's name, whatever its blanks, "/" and letter case.
    const ShortString<10> shown = Elements_.Name;
    ShortString<10> identity;
    for (char c : shown.view()) {
      if (c != ' ' && c != '/') identity.push_back(ToUpper(c));
    }
    const ObjectOfFile object{identity, shown};
    run_.Write(Elements_, FileName_, &object);
  }

  // The next block line, without its leading blanks; empty at the end of the text.
  // expected: the line the block should hold there, for the decoding-error report.
  void NextLine(std::string_view expected) {
    const std::uint64_t before = Lst_.LinesRead();
    Lst_.ReadLine(Line_);
    DeleteLeadingBlanks(Line_);
    past_end_ = Lst_.LinesRead() == before;
    line_number_ = before + 1;
    expected_ = expected;
  }

  char FirstChar() const { return Line_.empty() ? '\0' : Line_.front(); }

  void ExpectFirst(char c, std::string_view label) {
    if (Line_.empty() || Line_.front() != c) Fail(label);
  }

  // Position of keyword in the current line; Error when it has none.
  int Find(std::string_view keyword, std::string_view label) {
    int p = Search(keyword, Line_);
    if (p == 0) Fail(label);
    return p;
  }

  // The number from position pos of the current line; Error when it does not convert.
  double NumberFrom(int pos, std::string_view label) {
    std::int16_t code = 0;
    double value = GetVal(Line_, static_cast<std::int16_t>(pos), code);
    if (code != 0) Fail(label);
    return value;
  }

  void Single(double value, float& field, std::string_view label) {
    if (!StoreSingle(value, field)) Fail(label);
  }

  static std::string Text(std::string_view a, std::string_view b, std::string_view c) {
    std::string text(a);
    text.append(b).append(c);
    return text;
  }

  // The decoding-error report for the element label, naming the line read last and what
  // it should have held; an element derived from the block's numbers names no line.
  [[noreturn]] void Fail(std::string_view label) {
    if (expected_.empty()) {
      run_.DecodingError(Elements_.Name, label, 0, "the block's numbers give it no finite value");
    }
    std::string reason(past_end_ ? "the text ends before " : "expected ");
    run_.DecodingError(Elements_.Name, label, line_number_, reason.append(expected_));
  }

  TextFile& Lst_;
  ReaderRun& run_;
  Console& console_;  // the run's, for the questions
  OrbitType Elements_;  // one record for the run: Source carries over between blocks
  LineText Line_;
  ShortString<12> FileName_;
  double M_ = 0;  // minor planet: mean anomaly, degrees
  double a_ = 0;  // minor planet: semimajor axis, AU
  // Of the line read last: its number in the input, whether the text had ended instead,
  // and what it should hold (empty once every line is read).
  std::uint64_t line_number_ = 0;
  bool past_end_ = false;
  std::string_view expected_;
  bool selected_ = true;  // the current block is converted
};

}  // namespace

void ReadElems(TextFile& file, const ReaderContext& context, ReaderTally& tally) {
  ReaderRun run(context, tally);
  run.Take(file);
  BlockReader(file, run).Run();
  run.Finish();
}

void ReadElems(std::string_view InFile, const ReaderContext& context, ReaderTally& tally) {
  TextFile file;
  OpenInput(file, InFile, context);
  ReadElems(file, context, tally);
}

}  // namespace kelvane
