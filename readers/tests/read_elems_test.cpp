#include "readers/read_elems.h"

#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "readers/block_fields.h"
#include "elements/designation_text.h"
#include "readers/tests/conversion_fixture.h"
#include "text/run_end.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {
namespace {

using testkit::kComet;
using testkit::kCometAnswers;
using testkit::kMinorPlanet;
using testkit::kMinorPlanetAnswers;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

using Lines = std::vector<std::string>;

// An input from bytes is stored as blocks.txt.
const Converter kReader(ReadElems, "blocks.txt");

// The ELM lines of the two examples, worked out by hand: Tp of the comet is 1997 March
// 9.5 = JD 2450517.0, also its epoch; the minor planet's q = (1 - 0.079) * 2.767 =
// 2.548407, n = 0.01720209895 / 2.767^1.5 / (pi/180) = 0.21413632 degrees per day and
// Tp = 2453358.5 - 60.5 / n = 2453075.9696942; magnitude codes 10 * 10000 + 5.5 and
// 0.12 * 10000 + 3.34.
constexpr std::string_view kCometElm =
    "C/1995O1     1995 O11 2450517.0000000  0.910000000 0.9900000 1.56206968 2.27765467"
    " 4.93055514  100005.5 2000.0 2450517.00000 Ref. example reference\r\n";
constexpr std::string_view kMinorPlanetElm =
    "(1)                10 2453075.9696942  2.548407000 0.0790000 0.18500490 1.28979832"
    " 1.40499005    1203.3 2000.0 2453358.50000 Ref. example reference\r\n";

std::string Join(const Lines& lines, std::string_view line_end = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text.append(line).append(line_end);
  return text;
}

// lines with line number index (from 0) replaced by replacement.
Lines With(Lines lines, std::size_t index, std::string replacement) {
  lines[index] = std::move(replacement);
  return lines;
}

// The first count lines only.
Lines FirstLines(const Lines& lines, std::size_t count) {
  return Lines(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count));
}

Lines Concat(const Lines& a, const Lines& b) {
  Lines all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

// The names of the files a conversion left.
std::vector<std::string> Names(const Conversion& c) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : c.files) names.push_back(name);
  return names;
}

// The one line of the ELM file name, without its CR LF; empty when there is no such file.
std::string ElmLine(const Conversion& c, const std::string& name) {
  auto file = c.files.find(name);
  if (file == c.files.end()) {
    ADD_FAILURE() << "no file " << name << " after:\n" << c.out << c.err;
    return {};
  }
  EXPECT_TRUE(file->second.ends_with("\r\n")) << name;
  return file->second.substr(0, file->second.size() - 2);
}

// The file of a block: C1995O1.ELM for a comet example, 1.ELM for a minor planet.
std::string FileOf(const Lines& block) { return block[0] == kComet[0] ? "C1995O1.ELM" : "1.ELM"; }
std::string_view AnswersFor(const Lines& block) {
  return block[0] == kComet[0] ? kCometAnswers : kMinorPlanetAnswers;
}

// Columns (1-based, inclusive) of the ELM line as they stand, blanks included, while
// every number fits its field.
std::string Columns(const std::string& line, std::size_t first, std::size_t last) {
  return line.substr(first - 1, last - first + 1);
}
std::string TpField(const std::string& line) { return Columns(line, 22, 37); }
std::string QField(const std::string& line) { return Columns(line, 38, 50); }
std::string ArgumentField(const std::string& line) { return Columns(line, 72, 82); }
std::string NodeField(const std::string& line) { return Columns(line, 83, 93); }
std::string MagnitudeField(const std::string& line) { return Columns(line, 94, 103); }
std::string EpochField(const std::string& line) { return Columns(line, 111, 124); }
std::string SourceField(const std::string& line) { return line.substr(125); }

std::string ErrorTail(std::string_view label, std::string_view name) {
  return "\n\nError while decoding " + std::string(label) + " for " + std::string(name) + "\n\n";
}

TEST(Readers, BlocksObjectNameStopsAtParenthesisOrSecondBlank) {
  struct Case {
    std::string_view line, name;
  };
  const Case cases[] = {
      {"(1) Ceres", "(1)"},
      {"(433) Eros", "(433)"},
      {"C/1995 O1 (Xyz)", "C/1995O1"},
      {"1997 XF11", "1997XF11"},
      {"Orbital elements:", "Orbitalele"},  // ten kept, the scan goes on to the end
      {"ABCDEFGHIJKLMNOP (x)", "ABCDEFGHIJ"},
      {"P/2099 XN12 A", "P/2099XN12"},
      {"Ab(cd) ef", "Ab(cd)"},
      {"X", "X"},
  };
  for (const Case& c : cases) EXPECT_EQ(ObjectName(c.line).view(), c.name) << c.line;
}

TEST(Readers, BlocksSlopeFactorIsCutOnItsDigits) {
  struct Case {
    std::string_view run, cut;
  };
  const Case cases[] = {
      {"0.157", "0.15"}, {"0.159", "0.15"}, {"0.12", "0.12"}, {"0.29", "0.29"}, {"1.999", "1.99"},
      {".157", ".15"},   {"12", "12"},      {"3.", "3."},     {"0.1", "0.1"},
  };
  for (const Case& c : cases) EXPECT_EQ(CutAfterHundredths(c.run), c.cut) << c.run;
}

TEST(Readers, BlocksOfTheExamplesGiveTheirElmLines) {
  Conversion run = kReader.ConvertBytes(Join(kComet) + "\r\n" + Join(kMinorPlanet),
                                        std::string(kCometAnswers) + std::string(kMinorPlanetAnswers));
  EXPECT_EQ(Tally(run.result), "written 2, skipped 0, files failed 0");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out,
            "\n Reading data for C/1995O1... \n"
            " Enter Designation for C/1995O1: "
            " Enter Absolute Magnitude: "
            " Enter Magnitude Coefficient (<ENTER> for 10.0): "
            " Creating C1995O1.ELM...\n"
            "\n Reading data for (1)... \n"
            " Enter Designation for (1):  Creating 1.ELM...\n");
  EXPECT_EQ(Names(run), (std::vector<std::string>{"1.ELM", "C1995O1.ELM"}));
  EXPECT_EQ(run.files["C1995O1.ELM"], kCometElm);
  EXPECT_EQ(run.files["1.ELM"], kMinorPlanetElm);
}

TEST(Readers, BlocksWithLineEndsLfCrLfAndCrReadAlike) {
  const Lines both = Concat(Concat(kComet, {""}), kMinorPlanet);
  const std::string answers = std::string(kCometAnswers) + std::string(kMinorPlanetAnswers);
  for (std::string_view line_end : {"\n", "\r\n", "\r"}) {
    Conversion run = kReader.ConvertBytes(Join(both, line_end), answers);
    EXPECT_TRUE(run.clean());
    EXPECT_EQ(run.files["C1995O1.ELM"], kCometElm);
    EXPECT_EQ(run.files["1.ELM"], kMinorPlanetElm);
  }
}

// The real comet blocks as the MPC publishes them: an indented name line, a "z" (1/a) line
// and its "+/-" line in the places of the perihelion and node lines, no magnitudes, and
// September written "Sept.".
TEST(Readers, BlocksOfRealCometsConvert) {
  // C/2010 X1: T 2011 Sept. 10.7227 TT = JD 2455804.5 + 10.7227, the day with its time of
  // day held in single precision; magnitude code 6 * 10000 + 11.5.
  Conversion elenin = kReader.ConvertFile(KELVANE_TESTDATA "/blocks/starjs-C2010X1-Elenin.txt",
                                          "2010 X1\n11.5\n6\n");
  EXPECT_TRUE(elenin.clean());
  EXPECT_EQ(Names(elenin), std::vector<std::string>{"C2010X1.ELM"});
  EXPECT_EQ(ElmLine(elenin, "C2010X1.ELM"),
            "C/2010X1     2010 X11 2455815.2227001  0.482465000 1.0000280 0.03210010 6.00053971"
            " 5.64137015   60011.5 2000.0 2455800.50000 ");
  // C/2009 P1: T 2011 Dec. 23.67758 TT = JD 2455895.5 + 23.67758; e > 1; magnitude code
  // -(7.25 * 10000 + 1.5).
  Conversion garradd = kReader.ConvertFile(KELVANE_TESTDATA "/blocks/starjs-C2009P1-Garradd.txt",
                                           "2009 P1\n-1.5\n7.25\n");
  EXPECT_TRUE(garradd.clean());
  EXPECT_EQ(Names(garradd), std::vector<std::string>{"C2009P1.ELM"});
  EXPECT_EQ(ElmLine(garradd, "C2009P1.ELM"),
            "C/2009P1     2009 P11 2455919.1775799  1.550536700 1.0010516 1.85314679 1.58384615"
            " 5.68973322  -72501.5 2000.0 2455920.50000 ");
}

// Another program's variant of the layout opens each block with "Orbital elements:" and
// gives the perihelion on a line of its own: the first block stops at its time line.
TEST(Readers, BlocksOfAForeignLayoutStopWithAnError) {
  Conversion run = kReader.ConvertFile(KELVANE_TESTDATA "/blocks/findorb-elem_out-examples.txt",
                                       "1996 XX1\n");
  EXPECT_EQ(run.ended, EndReach::kRunEnds);
  EXPECT_TRUE(run.out.ends_with(ErrorTail("Perihelion Time", "Orbitalele"))) << run.out;
  EXPECT_EQ(Names(run), std::vector<std::string>{});
}

TEST(Readers, BlocksErrorNamesTheElementThatFailed) {
  const std::string zeros40(40, '0');
  struct Case {
    std::string_view what;
    Lines block;
    std::string_view label;
  };
  const Case cases[] = {
      {"epoch number", With(kMinorPlanet, 1, "Epoch 2004 Dec. 19.0 TT = JDT x"), "Epoch"},
      {"epoch two points", With(kMinorPlanet, 1, "JDT 2453358.5.5"), "Epoch"},
      {"minor planet without epoch", With(kMinorPlanet, 1, "M  60.5   (2000.0)"), "Epoch"},
      {"lower-case t", With(kComet, 1, "t 1997 Mar.  9.5 TT"), "Perihelion Time"},
      {"empty time line", With(kComet, 1, ""), "Perihelion Time"},
      {"year", With(kComet, 1, "T -997 Mar.  9.5 TT"), "Perihelion Time"},
      {"month Sep.", With(kComet, 1, "T 1997 Sep.  9.5 TT"), "Perihelion Time"},
      {"month MAR.", With(kComet, 1, "T 1997 MAR.  9.5 TT"), "Perihelion Time"},
      {"no day", With(kComet, 1, "T 1997 Mar."), "Perihelion Time"},
      {"day beyond single", With(kComet, 1, "T 1997 Mar. 1" + zeros40), "Perihelion Time"},
      {"mean anomaly", With(kMinorPlanet, 2, "M  -60.5   (2000.0)"), "Mean Anomaly"},
      {"q letter", With(kComet, 2, "Q   0.91        (2000.0)"), "Perihelion Distance"},
      {"q number", With(kComet, 2, "q   x           (2000.0)"), "Perihelion Distance"},
      {"comet without parenthesis", With(kComet, 2, "q   0.91         2000.0"), "Aequinox"},
      {"minor planet equinox", With(kMinorPlanet, 2, "M  60.5   (J2000)"), "Aequinox"},
      {"equinox beyond single", With(kMinorPlanet, 2, "M  60.5   (1" + zeros40 + ")"), "Aequinox"},
      {"no Peri.", With(kComet, 3, "Per.  130.5"), "Argument of Perihelion"},
      {"perihelion number", With(kComet, 3, "Peri. -130.5"), "Argument of Perihelion"},
      {"axis letter", With(kMinorPlanet, 4, "A   2.767  Node 80.5"), "Semimajor Axis"},
      {"axis number", With(kMinorPlanet, 4, "a   +2.767  Node 80.5"), "Semimajor Axis"},
      {"axis zero", With(kMinorPlanet, 4, "a   0.0  Node 80.5"), "Semimajor Axis"},
      {"axis lone point", With(kMinorPlanet, 4, "a   .  Node 80.5"), "Semimajor Axis"},
      {"no Node", With(kComet, 4, "Nod   282.5"), "Longitude of Node"},
      {"node number", With(kMinorPlanet, 4, "a   2.767  Node"), "Longitude of Node"},
      {"e letter", With(kComet, 5, "E   0.99        Incl.   89.5"), "Excentricity"},
      {"e number", With(kComet, 5, "e   -0.99       Incl.   89.5"), "Excentricity"},
      {"no Incl.", With(kComet, 5, "e   0.99        Inc.   89.5"), "Inclination"},
      {"inclination number", With(kComet, 5, "e   0.99  Incl. 8.9.5"), "Inclination"},
      {"no H", With(kMinorPlanet, 6, "P   4.60  G  0.12"), "Magnitude"},
      {"H number", With(kMinorPlanet, 6, "P   4.60  H  x  G  0.12"), "Magnitude"},
      {"H beyond single", With(kMinorPlanet, 6, "P  H 1" + zeros40 + "  G 0.12"), "Magnitude"},
      {"minor planet ends after e line", FirstLines(kMinorPlanet, 6), "Magnitude"},
      {"no G", With(kMinorPlanet, 6, "P   4.60   H  3.34"), "Slope Factor"},
      {"G number", With(kMinorPlanet, 6, "P   4.60   H  3.34  G  0.1.2"), "Slope Factor"},
      {"G beyond single", With(kMinorPlanet, 6, "P  H 3.34  G 1" + zeros40), "Slope Factor"},
      // (1 - e) * a = -1E400 lies beyond the double range.
      {"q beyond double",
       With(With(kMinorPlanet, 4, "a 1" + std::string(200, '0') + " Node 80.5"), 5,
            "e 1" + std::string(200, '0') + " Incl. 10.6"),
       "Perihelion Distance"},
      // a = 1E-241: the mean motion is about 1E361 degrees per day.
      {"mean motion beyond double",
       With(kMinorPlanet, 4, "a 0." + std::string(240, '0') + "1 Node 80.5"), "Perihelion Time"},
      // a = 1E240: the mean motion underflows to 0 and M / n is infinite.
      {"Tp beyond double", With(kMinorPlanet, 4, "a 1" + std::string(240, '0') + " Node 80.5"),
       "Perihelion Time"},
  };
  for (const Case& c : cases) {
    Conversion run = kReader.ConvertBytes(Join(c.block), kCometAnswers);
    std::string_view name = c.block[0] == kComet[0] ? "C/1995O1" : "(1)";
    EXPECT_EQ(run.ended, EndReach::kRunEnds) << c.what;
    EXPECT_TRUE(run.out.ends_with(ErrorTail(c.label, name))) << c.what << ":\n" << run.out;
    EXPECT_EQ(Names(run), std::vector<std::string>{}) << c.what;
  }
}

TEST(Readers, BlocksErrorStopsTheRunAndKeepsEarlierFiles) {
  Lines bad = With(kMinorPlanet, 5, "e   0.079");
  Conversion run = kReader.ConvertBytes(Join(kComet) + "\r\n" + Join(bad) + "\r\n" + Join(kComet),
                                        std::string(kCometAnswers) + "1\n");
  EXPECT_EQ(run.ended, EndReach::kRunEnds);
  EXPECT_TRUE(run.out.ends_with(" Enter Designation for (1): " + ErrorTail("Inclination", "(1)")))
      << run.out;
  EXPECT_EQ(Names(run), std::vector<std::string>{"C1995O1.ELM"});
}

// Standard error names the line that does not decode, counted over the blocks before it,
// their empty lines and the lines the reference rule reads, and what the line should hold.
TEST(Readers, BlocksErrorNamesTheLineAndWhatItShouldHold) {
  const Lines from_reference = {"From 23 observations 1998-2004", "  from MPC 12345"};
  struct Case {
    std::string_view what;
    std::string text;
    std::string err;
  };
  const Case cases[] = {
      {"the third block's time line",
       Join(kComet) + "\r\n\r\n" + Join(kMinorPlanet) + "\r\n" +
           Join(With(kComet, 1, "T 1997 Mrz.  9.5 TT")),
       "kelvane: blocks.txt: line 20: error while decoding Perihelion Time for C/1995O1: "
       "expected \"T yyyy Mon. dd.ddddd TT\""},
      {"after a From reference, a lone LF and a CR ending lines",
       Join(FirstLines(kComet, 6)) + Join(from_reference, "\n") + "\r" +
           Join(With(kMinorPlanet, 4, "a   2.767  Nod 80.5")),
       "kelvane: blocks.txt: line 14: error while decoding Longitude of Node for (1): expected "
       "\"a a.aaaaaaa Node ddd.ddddd\""},
      {"a minor planet without its epoch", Join(With(kMinorPlanet, 1, "M  60.5   (2000.0)")),
       "kelvane: blocks.txt: line 2: error while decoding Epoch for (1): expected \"Epoch yyyy "
       "Mon. dd.d TT = JDT jjjjjjj.j\""},
      // a = 1E240: no line holds the fault, the numbers together give M / n no value.
      {"a time of perihelion beyond the double range",
       Join(With(kMinorPlanet, 4, "a 1" + std::string(240, '0') + " Node 80.5")),
       "kelvane: blocks.txt: error while decoding Perihelion Time for (1): the block's numbers "
       "give it no finite value"},
  };
  for (const Case& c : cases) {
    Conversion run = kReader.ConvertBytes(
        c.text, std::string(kCometAnswers) + "1\n" + std::string(kCometAnswers));
    EXPECT_EQ(run.ended, EndReach::kRunEnds) << c.what;
    EXPECT_EQ(run.err, c.err + "\n") << c.what;
  }
}

// Inputs that hold no complete name line to decode end quietly, without a prompt.
TEST(Readers, BlocksInputWithNothingToDecodeEndsQuietly) {
  for (std::string_view text : {
           "",
           "\r\n  \r\n\r\n",
           "C/1995 O1",
           "  \r\nC/1995 O1\r\n",
       }) {
    Conversion run = kReader.ConvertBytes(text);
    EXPECT_EQ(Tally(run.result), "written 0, skipped 0, files failed 0") << text;
    EXPECT_FALSE(run.ended) << text;
    EXPECT_EQ(run.out, "") << text;
    EXPECT_EQ(Names(run), std::vector<std::string>{}) << text;
  }
}

TEST(Readers, BlocksNumbersStandAtTheirKeywordOffsets) {
  struct Case {
    Lines block;
    std::string (*field)(const std::string&);
    std::string_view expected;
  };
  const Case cases[] = {
      {With(kMinorPlanet, 1, "JDT 2453358.5"), EpochField, " 2453358.50000"},
      {With(kMinorPlanet, 1, "JDT=2453358.5"), EpochField, " 2453358.50000"},
      {With(kMinorPlanet, 1, "JDT2453358.5"), EpochField, "  453358.50000"},
      {With(kMinorPlanet, 4, "a 2.767 Node 80.5"), NodeField, " 1.40499005"},
      {With(kMinorPlanet, 4, "a 2.767 Node:80.5"), NodeField, " 1.40499005"},
      {With(kMinorPlanet, 4, "a 2.767 Node80.5"), NodeField, " 0.00872665"},
      {With(kComet, 3, "Peri.130.5"), ArgumentField, " 2.27765467"},
      {With(kComet, 3, "xyz Peri. 130.5"), ArgumentField, " 2.27765467"},
  };
  for (const Case& c : cases) {
    Conversion run = kReader.ConvertBytes(Join(c.block), AnswersFor(c.block));
    ASSERT_TRUE(run.clean()) << run.out;
    EXPECT_EQ(c.field(ElmLine(run, FileOf(c.block))), c.expected)
        << c.block[1] << c.block[3] << c.block[4];
  }
}

// The month forms with a blank or without a point, and September's "Sept." of the MPC's
// own listings, whose point stands where the day would begin.
TEST(Readers, BlocksTimeLineMonthForms) {
  struct Case {
    std::string_view time_line, tp;
  };
  const Case cases[] = {
      {"T 1997 May  9.5 TT", " 2450578.0000000"},   // March 9.5 + 61 days
      {"T 1997 June 9.5 TT", " 2450609.0000000"},   // + 92
      {"T 1997 July  9.5 TT", " 2450639.0000000"},  // + 122
      {"T 1997 Sept 9.5 TT", " 2450701.0000000"},   // + 184
      {"T 1997 Sept. 9.5 TT", " 2450701.0000000"},  {"T 1997 Sept.9.5 TT", " 2450701.0000000"},
      {"T 1997 Jan.  9.75 TT", " 2450458.2500000"},  // 18h
      {"T 1997 Dec. 31.0 TT", " 2450813.5000000"},
  };
  for (const Case& c : cases) {
    Conversion run =
        kReader.ConvertBytes(Join(With(kComet, 1, std::string(c.time_line))), kCometAnswers);
    ASSERT_TRUE(run.clean()) << c.time_line << "\n" << run.out;
    std::string line = ElmLine(run, "C1995O1.ELM");
    EXPECT_EQ(TpField(line), c.tp) << c.time_line;
    std::string epoch(" ");  // the same Julian Date, to five decimals: no epoch line
    epoch.append(c.tp.substr(1, 13));
    EXPECT_EQ(EpochField(line), epoch) << c.time_line;
  }
}

// Magnitude code 10000 * G + H with H 3.34: G keeps the hundredths it was written with.
TEST(Readers, BlocksSlopeFactorInTheElmLine) {
  struct Case {
    std::string_view g, code;
  };
  const Case cases[] = {
      {"0.157", "    1503.3"}, {"0.159", "    1503.3"}, {"0.15", "    1503.3"},
      {"0.12", "    1203.3"},  {"0.29", "    2903.3"},  {"1.999", "   19903.3"},
      {"0", "       3.3"},
  };
  for (const Case& c : cases) {
    Lines block = With(kMinorPlanet, 6, "P   4.60   H  3.34  G  " + std::string(c.g));
    Conversion run = kReader.ConvertBytes(Join(block), kMinorPlanetAnswers);
    ASSERT_TRUE(run.clean()) << run.out;
    EXPECT_EQ(MagnitudeField(ElmLine(run, "1.ELM")), c.code) << "G " << c.g;
  }
}

// A minor planet's q, mean motion and Tp are each formed in 80-bit extended precision and
// rounded once into their double, the same on every platform. (1 - e) * a of e 0.3329840
// and a 5.0173125 is 3.34662771450000000316 exactly, a hair above the decimal tie: the
// extended product rounds to the double just below it, while in double arithmetic 1 - e
// already rounds up and the product lands above the tie, 3.346627715.
TEST(Readers, BlocksMinorPlanetElementsAreRoundedOnceFromExtendedPrecision) {
  Lines block = With(With(kMinorPlanet, 4, "a   5.0173125    Node    80.5"), 5,
                     "e   0.3329840    Incl.   10.6");
  Conversion run = kReader.ConvertBytes(Join(block), kMinorPlanetAnswers);
  ASSERT_TRUE(run.clean()) << run.out;
  EXPECT_EQ(QField(ElmLine(run, "1.ELM")), "  3.346627714");
}

TEST(Readers, BlocksMeanAnomalyZeroPutsPerihelionAtEpoch) {
  Lines block = With(With(kMinorPlanet, 2, "M 0.0   (2000.0)"), 4, "a 0.5  Node 80.5");
  Conversion run = kReader.ConvertBytes(Join(block), kMinorPlanetAnswers);
  ASSERT_TRUE(run.clean()) << run.out;
  EXPECT_EQ(TpField(ElmLine(run, "1.ELM")), " 2453358.5000000");
}

TEST(Readers, BlocksDesignationIsTheFirstTenCharactersTyped) {
  struct Case {
    std::string_view answer, short_name;
  };
  const Case cases[] = {
      {"ABCDEFGHIJKL", "ABCDEFGHIJ"}, {"", "          "}, {" 1995 O1 ", " 1995 O1 "}};
  for (const Case& c : cases) {
    Conversion run = kReader.ConvertBytes(Join(kComet), std::string(c.answer) + "\n5.5\n\n");
    ASSERT_TRUE(run.clean());
    std::string short_name(10 - c.short_name.size(), ' ');
    short_name += c.short_name;
    EXPECT_EQ(Columns(ElmLine(run, "C1995O1.ELM"), 11, 20), short_name) << c.answer;
  }
}

// The two magnitude questions of a comet: what is asked, what comes before and after it,
// and how the answers around the tested ones are given.
struct MagnitudeQuestion {
  std::string_view prompt, refusal;
  std::string_view question;  // as a refusal from a file quotes it
  std::string_view before;    // what the console shows just before the first prompt
  std::string_view after;     // what it shows once the answer is taken
  std::string_view answers_before, answers_after;
};
constexpr MagnitudeQuestion kAbsoluteMagnitude = {
    " Enter Absolute Magnitude: ",
    " Value must be in range -10 to 99!\n",
    "Enter Absolute Magnitude:",
    " Enter Designation for C/1995O1: ",
    " Enter Magnitude Coefficient (<ENTER> for 10.0): ",
    "1995 O1\n",
    "\n",  // the coefficient's default
};
constexpr MagnitudeQuestion kMagnitudeCoefficient = {
    " Enter Magnitude Coefficient (<ENTER> for 10.0): ",
    " Value must be in range 5 to 50!\n",
    "Enter Magnitude Coefficient (<ENTER> for 10.0):",
    " Enter Absolute Magnitude: ",
    " Creating C1995O1.ELM...\n",
    "1995 O1\n5.5\n",
    "",
};

// Typed at a terminal, a refused magnitude answer is asked again until one is taken. From
// a file, the first refused one ends the run after the refusal line, with a message naming
// the question and the answer, and without a file; the later answers are never taken.
TEST(Readers, BlocksMagnitudeAnswersAreAskedAgainAtATerminalAndEndTheRunFromAFile) {
  KELVANE_POSIX_ONLY("answers typed at a pseudo-terminal");
  struct Case {
    const char* reason;
    const MagnitudeQuestion& asked;
    std::string_view answers;  // the answers to that question, the last one accepted
    int refusals;
    std::string_view code;  // magnitude code (coefficient 10.0, or absolute magnitude 5.5)
  };
  const Case cases[] = {
      {"absolute magnitude above 99", kAbsoluteMagnitude, "100\n5\n", 1, "  100005.0"},
      {"above 99 by a fraction", kAbsoluteMagnitude, "99.5\n5\n", 1, "  100005.0"},
      {"below -10 by a fraction", kAbsoluteMagnitude, "-10.5\n5\n", 1, "  100005.0"},
      {"no number", kAbsoluteMagnitude, "abc\n5\n", 1, "  100005.0"},
      {"an empty answer has no default", kAbsoluteMagnitude, "\n5\n", 1, "  100005.0"},
      {"a blank alone", kAbsoluteMagnitude, " \n5\n", 1, "  100005.0"},
      {"a blank after the number", kAbsoluteMagnitude, "5 \n5\n", 1, "  100005.0"},
      {"four refusals in a row", kAbsoluteMagnitude, "100\nabc\n\n-11\n7\n", 4, "  100007.0"},
      {"-10, the lower bound", kAbsoluteMagnitude, "-10\n", 0, " -100010.0"},
      {"99, the upper bound", kAbsoluteMagnitude, "99\n", 0, "  100099.0"},
      {"an exponent", kAbsoluteMagnitude, "1.5E1\n", 0, "  100015.0"},
      {"a plus sign", kAbsoluteMagnitude, "+2.5\n", 0, "  100002.5"},
      {"coefficient: an empty answer takes 10.0", kMagnitudeCoefficient, "\n", 0, "  100005.5"},
      {"5, the lower bound", kMagnitudeCoefficient, "5\n", 0, "   50005.5"},
      {"50, the upper bound", kMagnitudeCoefficient, "50\n", 0, "  500005.5"},
      {"below 5 by a hundredth", kMagnitudeCoefficient, "4.99\n\n", 1, "  100005.5"},
      {"above 50 by a hundredth", kMagnitudeCoefficient, "50.01\n\n", 1, "  100005.5"},
      {"no number, then a blank after the number", kMagnitudeCoefficient, "x\n7 \n7.25\n", 2,
       "   72505.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.reason) + ": " + std::string(c.answers));
    const MagnitudeQuestion& q = c.asked;
    const std::string answers =
        std::string(q.answers_before) + std::string(c.answers) + std::string(q.answers_after);

    Conversion typed = kReader.ConvertBytes(Join(kComet), answers, Converter::Errors::kSeparate,
                                            Converter::Answers::kTyped);
    ASSERT_TRUE(typed.clean());
    std::string expected = std::string(q.before) + std::string(q.prompt);
    for (int r = 0; r < c.refusals; ++r) expected += std::string(q.refusal) + std::string(q.prompt);
    expected += q.after;
    EXPECT_NE(typed.out.find(expected), std::string::npos) << typed.out;
    EXPECT_EQ(typed.err, "");  // a refusal at a terminal is a console line, not an error
    EXPECT_EQ(Names(typed), std::vector<std::string>{"C1995O1.ELM"});
    EXPECT_EQ(MagnitudeField(ElmLine(typed, "C1995O1.ELM")), c.code);

    Conversion piped = kReader.ConvertBytes(Join(kComet), answers);
    if (c.refusals == 0) {
      EXPECT_TRUE(piped.clean());
      continue;
    }
    const std::string_view refused = c.answers.substr(0, c.answers.find('\n'));
    EXPECT_EQ(piped.ended, EndReach::kRunEnds);
    EXPECT_EQ(Tally(piped.result), "written 0, skipped 0, files failed 0");
    EXPECT_TRUE(piped.out.ends_with(std::string(q.prompt) + std::string(q.refusal))) << piped.out;
    EXPECT_EQ(piped.err, "kelvane: standard input: the answer \"" + std::string(refused) +
                             "\" to \"" + std::string(q.question) +
                             "\" is refused: answers from a file or pipe cannot be given again, "
                             "so the run ends here\n");
    EXPECT_TRUE(piped.files.empty());
  }
}

TEST(Readers, BlocksConsoleInputEndingMidDialogueEndsTheRun) {
  Conversion run = kReader.ConvertBytes(Join(kComet) + "\r\n" + Join(With(kComet, 0, "C/2099 A1")),
                                        std::string(kCometAnswers) + "2099 A1\n5\n");
  EXPECT_EQ(run.ended, EndReach::kRunEnds);
  EXPECT_TRUE(run.out.ends_with(" Enter Magnitude Coefficient (<ENTER> for 10.0): ")) << run.out;
  EXPECT_EQ(run.err, "kelvane: standard input: no answer: the console input has ended\n");
  EXPECT_EQ(Names(run), std::vector<std::string>{"C1995O1.ELM"});
}

TEST(Readers, BlocksReferenceRule) {
  const std::string long_ref = "Ref. " + std::string(80, 'r');
  struct Case {
    std::string_view what;
    Lines block;
    std::string source;
  };
  const Case cases[] = {
      {"line after P keeps its blanks", Concat(FirstLines(kMinorPlanet, 7), {"  Ref. MPC 1234"}),
       "  Ref. MPC 1234"},
      {"Ref. line cut at 75", Concat(FirstLines(kMinorPlanet, 7), {long_ref}),
       long_ref.substr(0, 75)},
      {"magnitude line itself", With(FirstLines(kMinorPlanet, 7), 6, "   H 3.34 G 0.12  Ref. here"),
       "H 3.34 G 0.12  Ref. here"},
      {"P line, then no reference", Concat(FirstLines(kMinorPlanet, 7), {"Orbit computer X"}), ""},
      {"comet From, then from",
       Concat(FirstLines(kComet, 6),
              {"From 2058 observations", "  2010 Dec. 10 from Xyz, mean residual 0.5"}),
       "  2010 Dec. 10 from Xyz, mean residu"},
      {"comet From, then no from",
       Concat(FirstLines(kComet, 6), {"From 2058 observations", "Ref. x"}), ""},
      {"comet ends after its e line", FirstLines(kComet, 6), ""},
      {"lower-case ref. is none", With(kComet, 6, "ref. none"), ""},
  };
  for (const Case& c : cases) {
    Conversion run = kReader.ConvertBytes(Join(c.block), AnswersFor(c.block));
    ASSERT_TRUE(run.clean()) << c.what << "\n" << run.out;
    EXPECT_EQ(SourceField(ElmLine(run, FileOf(c.block))), c.source) << c.what;
  }
}

// The reference rule reads one line past a "From" line, whatever it holds: with no empty
// line between, the next block's name line goes, and its epoch line becomes a name line.
TEST(Readers, BlocksReferenceRuleConsumesTheLineAfterFrom) {
  Lines comet_from = Concat(FirstLines(kComet, 6), {"From 12 observations"});
  Conversion run = kReader.ConvertBytes(Join(Concat(comet_from, kMinorPlanet)),
                                        std::string(kCometAnswers) + "1\n");
  EXPECT_EQ(run.ended, EndReach::kRunEnds);
  EXPECT_TRUE(run.out.ends_with(ErrorTail("Epoch", "Epoch2004"))) << run.out;
  EXPECT_EQ(Names(run), std::vector<std::string>{"C1995O1.ELM"});

  // With the line after "From" spent on an orbit note, the next block stays whole.
  Conversion spaced =
      kReader.ConvertBytes(Join(Concat(Concat(comet_from, {"Orbit note", ""}), kMinorPlanet)),
                           std::string(kCometAnswers) + "1\n");
  EXPECT_TRUE(spaced.clean()) << spaced.out;
  EXPECT_EQ(Names(spaced), (std::vector<std::string>{"1.ELM", "C1995O1.ELM"}));
}

TEST(Readers, BlocksSourceCarriesOverToBlocksWithoutReference) {
  const Lines second = FirstLines(With(kComet, 0, "C/2099 A1"), 6);
  Conversion run = kReader.ConvertBytes(Join(kMinorPlanet) + "\r\n" + Join(second) + "\r\n",
                                        "1\n2099 A1\n5.5\n\n");
  ASSERT_TRUE(run.clean()) << run.out;
  EXPECT_EQ(SourceField(ElmLine(run, "C2099A1.ELM")), "Ref. example reference");

  // A first block without a reference gives an empty one: the line ends in its separator.
  Conversion first = kReader.ConvertBytes(Join(second), "2099 A1\n5.5\n\n");
  ASSERT_TRUE(first.clean());
  EXPECT_EQ(SourceField(ElmLine(first, "C2099A1.ELM")), "");
}

// An input named like the ELM file of one of its blocks: writing that file would empty
// the input while it is still being read (blocks beyond the first 64 KiB were lost with
// status 0). The file is refused instead; the input stays and the other blocks convert.
TEST(Readers, BlocksOutputNamedLikeTheInputIsNotWrittenOverIt) {
  KELVANE_POSIX_ONLY("symbolic links (MinGW makes none)");
#ifndef _WIN32
  ScopedTempDir dir;
  const std::string blocks = Join(kComet) + "\r\n" + Join(kMinorPlanet);
  WriteFileBytes(dir.PathOf("C1995O1.ELM"), blocks);
  ASSERT_EQ(::symlink("C1995O1.ELM", dir.PathOf("link.txt").c_str()), 0);
  for (const char* input : {"C1995O1.ELM", "link.txt"}) {
    Conversion run = kReader.ConvertInto(
        dir, dir.PathOf(input), std::string(kCometAnswers) + std::string(kMinorPlanetAnswers));
    EXPECT_EQ(Tally(run.result), "written 1, skipped 0, files failed 1") << input;
    EXPECT_EQ(run.err, "kelvane: C1995O1.ELM: can not create the ELM file: it is the input file\n") << input;
    EXPECT_EQ(run.files["C1995O1.ELM"], blocks) << input;
    EXPECT_EQ(run.files["1.ELM"], kMinorPlanetElm) << input;
  }
#endif
}

// The program as a script runs it: answers piped in, one line each.
TEST(Readers, BlocksScriptedRunOfTheProgram) {
  const std::string blocks = Join(kComet, "\n") + "\n" + Join(kMinorPlanet, "\n");
  ProgramRun run = RunOn(blocks, "orbits.txt",
                         std::string(kCometAnswers) + std::string(kMinorPlanetAnswers));
  EXPECT_EQ(run.result.status, 0) << run.result.err;
  EXPECT_EQ(testkit::MaskedTimes(run.result.err),
            testkit::Summary("in/orbits.txt", {.created = 2}));
  EXPECT_TRUE(run.result.out.starts_with("\n\n\n Reading data for C/1995O1... \n"))
      << run.result.out;
  EXPECT_EQ(run.files["C1995O1.ELM"], kCometElm);
  EXPECT_EQ(run.files["1.ELM"], kMinorPlanetElm);

  // Answers that run out: status 1, the file of the first block stays.
  ProgramRun short_of_answers = RunOn(blocks, "orbits.txt", kCometAnswers);
  EXPECT_EQ(short_of_answers.result.status, 1);
  EXPECT_EQ(testkit::MaskedTimes(short_of_answers.result.err),
            "kelvane: standard input: no answer: the console input has ended\n" +
                testkit::Summary("in/orbits.txt", {.created = 1}));
  EXPECT_EQ(short_of_answers.files.size(), 1u);
  EXPECT_EQ(short_of_answers.files["C1995O1.ELM"], kCometElm);
}

}  // namespace
}  // namespace kelvane::reader_tests
