#include "readers/read_cometels.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "readers/tests/conversion_fixture.h"
#include "testkit/captured_console.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {
namespace {

using testkit::CapturedConsole;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kCometData = KELVANE_TESTDATA "/cometels/";
const std::string kRealFile = kCometData + "CometEls.txt";

// Two lines of the real file (epoch 2026 May 31), LF line ends.
const std::string kHaleBopp =
    "    CJ95O010  1997 03 29.0299  0.922046  0.994905  130.6979  281.7618   89.7572  20260531"
    "  -2.0  4.0  C/1995 O1 (Hale-Bopp)                                    MPC194091";
const std::string kHalley =
    "0001P         2061 08  6.0475  0.571129  0.968019  112.2691   59.3696  162.1776  20260531"
    "   5.5  3.2  1P/Halley                                                MPC191592";

constexpr std::string_view kInputName = "CometEls.txt";
const Converter kReader(ReadCometEls, kInputName);

// The golden form of a conversion's files: each name, a tab and the file's bytes, in byte
// order of the names.
std::string Listing(const std::map<std::string, std::string>& files) {
  std::string listing;
  for (const auto& [name, bytes] : files) listing += name + "\t" + bytes;
  return listing;
}

// --- Real files ----------------------------------------------------------------------------

// The golden files were made by this converter and checked against the columns of every
// line by an independent recomputation (testdata/cometels/verify_golden.py); five lines
// are worked by hand below.
TEST(Readers, CometElsRealFilesGiveTheirGoldenFilesAndConsoleLines) {
  struct Case {
    const char* file;
    std::size_t elm_files;
  };
  const Case cases[] = {
      {"CometEls.txt", 955},  // today's file: LF, references, 4 blank epochs, 119 e >= 1
      // CR LF; 159-character lines with a blank reference, which carry the one before
      {"skychart-Cometsample-2019-10-13.dat", 1049},
      {"skychart-Cometsample-2006-02-16.dat", 181},  // old layout: no reference columns
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.file);
    Conversion c = kReader.ConvertFile(kCometData + t.file);
    const std::string golden = kCometData + "golden/" + t.file;
    EXPECT_EQ(c.out, ReadFileBytes(golden + ".console.txt"));
    EXPECT_EQ(Listing(c.files), ReadFileBytes(golden + ".files.txt"));
    EXPECT_EQ(c.files.size(), t.elm_files);
    EXPECT_EQ(c.err, "");
    EXPECT_TRUE(c.clean());
  }
}

TEST(Readers, CometElsRealLinesCheckedByHand) {
  // Each time of perihelion is JulianDate(year, month, dy, hr, mi) with the day split:
  // hr = frac(day) * 24, dy = trunc(day), mi = frac(hr) * 60, hr = trunc(hr). JulianDate
  // holds hr + mi / 60 and then dy + hours / 24 in single precision (steps of 2^-19 day
  // from day 16 on, 2^-21 below 8), which shows in the seventh decimal. Angles are degrees
  // * pi / 180; the magnitude code is 10000 * 2.5 G + |H|, negated for a negative H.
  // The epoch 2026 05 31 is JD 2461191.5.
  struct Case {
    const char* file;
    const char* elm;
  };
  const Case cases[] = {
      // C/1995 O1 (Hale-Bopp), 1997 03 29.0299: hr 0, mi 43.056; hours = single(0.7176) =
      // 0.71759999; day = single(29 + 0.71759999 / 24) = 29.029899597; March 0.0 of 1997
      // is JD 2450507.5, so Tp = 2450536.5298996. i 89.7572 deg = 1.56655867, w 130.6979
      // = 2.28110868, o 281.7618 = 4.91767112; H -2.0, G 4.0: -(100000 + 2.0).
      {"C1995O1.ELM",
       "C/1995O1   C/1995 O11 2450536.5298996  0.922046000 0.9949050 1.56655867 2.28110868"
       " 4.91767112 -100002.0 2000.0 2461191.50000 Ref. MPC194091\r\n"},
      // 1P/Halley, 2061 08 6.0475: hr 1, mi 8.4; day = single(6 + 1.14 / 24) =
      // 6.0475001335; August 0.0 of 2061 is JD 2474036.5: Tp = 2474042.5475001. i 162.1776
      // = 2.83053309, w 112.2691 = 1.95946544, o 59.3696 = 1.03619500; G 3.2 gives 8.0:
      // 80000 + 5.5.
      {"1PH.ELM",
       "1P/Halley         1P1 2474042.5475001  0.571129000 0.9680190 2.83053309 1.95946544"
       " 1.03619500   80005.5 2000.0 2461191.50000 Ref. MPC191592\r\n"},
      // 332P-A/Ikeya-Murakami, a fragment: the name keeps 10 characters, the designation is
      // the part before "/". 2027 01 19.6088: hr 14, mi 36.672; day = 19.608800888;
      // January 0.0 of 2027 is JD 2461405.5: Tp = 2461425.1088009. i 9.3867 = 0.16382882,
      // w 152.3030 = 2.65818881, o 3.7556 = 0.06554759; 100000 + 18.0.
      {"332PAI.ELM",
       "332P-A/Ike    332P-A1 2461425.1088009  1.573705000 0.4900730 0.16382882 2.65818881"
       " 0.06554759  100018.0 2000.0 2461191.50000 Ref. MPEC 2016-K18\r\n"},
      // 332P-B, blank epoch: JDEpoch is Tp. 2016 03 17.1650: hr 3, mi 57.6; day =
      // 17.165000916; March 0.0 of 2016 is JD 2457447.5: Tp = 2457464.6650009. i 9.3805 =
      // 0.16372061, w 152.3711 = 2.65937738, o 3.8028 = 0.06637138; 100000 + 19.0.
      {"332PBI.ELM",
       "332P-B/Ike    332P-B1 2457464.6650009  1.572891000 0.4897070 0.16372061 2.65937738"
       " 0.06637138  100019.0 2000.0 2457464.66500 Ref. MPEC 2016-EI8\r\n"},
      // 1I/`Oumuamua, hyperbolic (e 1.199252), epoch 2017 09 04 = JD 2458000.5. 2017 09
      // 9.4886: hr 11, mi 43.584; day = 9.4885997772; September 0.0 of 2017 is JD
      // 2457996.5: Tp = 2458005.9885998. i 122.6778 = 2.14113153, w 241.6845 = 4.21819028,
      // o 24.5997 = 0.42934576; G 2.0 gives 5.0: 50000 + 23.0.
      {"1IO.ELM",
       "1I/`Oumuam        1I1 2458005.9885998  0.255240000 1.1992520 2.14113153 4.21819028"
       " 0.42934576   50023.0 2000.0 2458000.50000 Ref. MPC107687\r\n"},
  };
  Conversion c = kReader.ConvertFile(kRealFile);
  for (const Case& t : cases) {
    SCOPED_TRACE(t.file);
    ASSERT_EQ(c.files.count(t.file), 1u);
    EXPECT_EQ(c.files.at(t.file), t.elm);
  }
}

TEST(Readers, CometElsCrLfSampleReadsLikeTheRealFileWhereTheLinesAreTheSame) {
  // The fragments 332P-B, -D, -G and -I (blank epochs) stand unchanged in both files.
  Conversion real = kReader.ConvertFile(kRealFile);
  ScopedTempDir dir;
  const std::string crlf = ReadFileBytes(kCometData + "skychart-Cometsample-2019-10-13.dat");
  WriteFileBytes(dir.PathOf(kInputName), crlf);
  Conversion sample = kReader.ConvertInto(dir, dir.PathOf(kInputName));
  for (const char* file : {"332PBI.ELM", "332PDI.ELM", "332PGI.ELM", "332PII.ELM"}) {
    SCOPED_TRACE(file);
    ASSERT_EQ(sample.files.count(file), 1u);
    EXPECT_EQ(sample.files.at(file), real.files.at(file));
  }
  // The same sample with LF alone gives the same files and console lines.
  std::string lf;
  for (char ch : crlf) {
    if (ch != '\r') lf += ch;
  }
  Conversion sample_lf = kReader.ConvertBytes(lf);
  EXPECT_EQ(sample_lf.files, sample.files);
  EXPECT_EQ(sample_lf.out, sample.out);
}

// --- Fields --------------------------------------------------------------------------------

TEST(Readers, CometElsNameAndShortNameFromTheDesignation) {
  struct Case {
    std::size_t column;  // where the designation-and-name text starts
    const char* text;
    const char* Name;       // ELM columns 1-10
    const char* ShortName;  // ELM columns 11-20
    const char* file;
  };
  const Case cases[] = {
      // The designation before " (": the name rule drops blanks and stops at the second.
      {103, "C/1995 O1 (Hale-Bopp)", "C/1995O1", "C/1995 O1", "C1995O1.ELM"},
      {103, "P/2019 LD2 (ATLAS)", "P/2019LD2", "P/2019 LD2", "P2019LD2.ELM"},
      {103, "C/2019 Y4-B (ATLAS)", "C/2019Y4-B", "C/2019 Y4-", "C2019Y4B.ELM"},  // 10 kept
      // A numbered comet: the part before "/"; the name keeps its first 10 characters.
      {103, "1P/Halley", "1P/Halley", "1P", "1PH.ELM"},
      {103, "332P-A/Ikeya-Murakami", "332P-A/Ike", "332P-A", "332PAI.ELM"},
      {103, "73P-BT/Schwassmann-Wachmann", "73P-BT/Sch", "73P-BT", "73PBTS.ELM"},
      {103, "1I/`Oumuamua", "1I/`Oumuam", "1I", "1IO.ELM"},
      // Neither form: the whole text.
      {103, "288P", "288P", "288P", "288P.ELM"},
      {103, "A/2017 U7", "A/2017U7", "A/2017 U7", "A2017U7.ELM"},
      {103, "P/2010 V1-B", "P/2010V1-B", "P/2010 V1-", "P2010V1B.ELM"},
      {103, "P/Halley", "P/Halley", "P/Halley", "PH.ELM"},  // no number before the type
      {103, "1P-/Halley", "1P-/Halley", "1P-/Halley", "1PH.ELM"},  // no fragment letter
      // Blanks in front of the text are passed over.
      {106, "1P/Halley", "1P/Halley", "1P", "1PH.ELM"},
      {103, "", "", "", ".ELM"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    std::string line = WithColumns(kHalley, 103, 158, "");
    line = WithColumns(line, t.column, 158, t.text);
    Conversion c = kReader.ConvertBytes(line + "\n");
    EXPECT_EQ(c.out, std::string(" Reading data for ") + t.Name + "... \n");
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files.begin()->first, t.file);
    EXPECT_EQ(ElmField(c.files.begin()->second, 1, 10), t.Name);
    EXPECT_EQ(ElmField(c.files.begin()->second, 11, 20), t.ShortName);
  }
}

TEST(Readers, CometElsPerihelionDateEpochAndAngles) {
  struct Case {
    std::size_t first, last;  // the columns changed in the Hale-Bopp line
    const char* text;
    std::size_t elm_first, elm_last;  // the ELM field that shows it
    const char* value;
  };
  const Case cases[] = {
      // 1997 March 9.75 is 18h on the 9th: JD 2450507.5 + 9.75.
      {23, 29, " 9.75", 22, 37, "2450517.2500000"},
      // No calendar check: day -1.5 is -1 day and -12 hours, March 0.0 - 1.5.
      {23, 29, "-1.5", 22, 37, "2450506.0000000"},
      {20, 21, "13", 22, 37, "2450842.5298996"},  // month 13: January 1998, 306 days on
      // A blank or refused angle is 0.
      {52, 59, "", 72, 82, "0.00000000"},
      {62, 69, "281.7x18", 83, 93, "0.00000000"},
      {72, 79, "-", 61, 71, "0.00000000"},
      // Epoch: all blank gives Tp; otherwise part by part, a refused part 0.
      {82, 89, "", 111, 124, "2450536.52990"},
      {86, 87, "", 111, 124, "2461040.50000"},     // month 0: 2025 December 31
      {88, 89, "00", 111, 124, "2461160.50000"},   // day 0: 2026 April 30
      {82, 85, "x026", 111, 124, "1721208.50000"},  // year 0: May 31 of 1 BC (Julian)
      // H with its sign in column 91; the code of a negative H is negated.
      {91, 95, "-21.7", 94, 103, "-100021.7"},
      // The coefficient is 2.5 G: G 0.15 gives 0.375, -(3750 + 2.0) with H -2.0.
      {97, 100, "0.15", 94, 103, "-3752.0"},
      // e of 1 and above: parabolic and hyperbolic orbits are written.
      {42, 49, "1.000000", 51, 60, "1.0000000"},
      {42, 49, "3.5", 51, 60, "3.5000000"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::to_string(t.first) + " '" + t.text + "'");
    std::string elm = kReader.ConvertOne(WithColumns(kHaleBopp, t.first, t.last, t.text));
    EXPECT_EQ(ElmField(elm, t.elm_first, t.elm_last), t.value);
  }
}

TEST(Readers, CometElsReferenceBecomesSourceOrCarriesOver) {
  const std::string no_reference = WithColumns(kHalley, 160, 168, "");
  struct Case {
    std::vector<std::string> lines;
    std::string Source;  // of the last line's file, 1PH.ELM
  };
  const Case cases[] = {
      {{no_reference}, ""},                                    // nothing to carry yet
      {{kHaleBopp, no_reference}, "Ref. MPC194091"},           // carried from the line before
      {{WithColumns(kHalley, 160, 175, "  98,  1083  ")}, "Ref. 98,  1083"},  // trimmed
      // Columns 160-255 hold up to 96 characters; Source keeps 80.
      {{WithColumns(kHalley, 160, 255, std::string(96, 'R'))}, "Ref. " + std::string(75, 'R')},
  };
  for (const Case& t : cases) {
    std::string text;
    for (const std::string& line : t.lines) text += line + "\n";
    Conversion c = kReader.ConvertBytes(text);
    ASSERT_EQ(c.files.count("1PH.ELM"), 1u);
    EXPECT_EQ(ElmSource(c.files.at("1PH.ELM")), t.Source);
  }
}

// --- Lines ---------------------------------------------------------------------------------

TEST(Readers, CometElsLinesShorterThan100CharactersArePassedOver) {
  Conversion c99 = kReader.ConvertBytes("heading\n\n" + kHaleBopp.substr(0, 99) + "\n");
  EXPECT_TRUE(c99.files.empty());
  EXPECT_EQ(c99.out, "");
  // Without a line of 100 characters the file holds no comet at all, which is told.
  EXPECT_EQ(c99.err,
            "kelvane: CometEls.txt: no element sets found; it begins "
            "\"heading\\x0A\\x0A    CJ9\"\n");
  EXPECT_TRUE(c99.result.nothing_found);
  // 100 characters hold every number; the designation and the reference are missing.
  Conversion c100 = kReader.ConvertBytes(kHaleBopp.substr(0, 100) + "\n");
  EXPECT_EQ(c100.out, " Reading data for ... \n");
  EXPECT_EQ(c100.files.count(".ELM"), 1u);
  EXPECT_EQ(ElmField(OnlyFile(c100), 94, 103), "-100002.0");
}

TEST(Readers, CometElsRefusedFieldSkipsTheLineWithAWarning) {
  struct Case {
    std::size_t first, last;
    const char* text;
    const char* warning;
  };
  const Case cases[] = {
      {15, 18, "19x7",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion year \"19x7\" (columns 15-18) is not a number"},
      {20, 21, "",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion month \"  \" (columns 20-21) is not a number"},
      {23, 29, "29 .03",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion day \"29 .03 \" (columns 23-29) is not a number"},
      {31, 39, "",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion distance \"         \" (columns 31-39) is not a"
       " number"},
      {42, 49, "0.99e",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the eccentricity \"0.99e   \" (columns 42-49) is not a number"},
      {91, 95, "",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the absolute magnitude \"     \" (columns 91-95) is not a number"},
      {97, 100, "4,0",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the slope parameter \"4,0 \" (columns 97-100) is not a number"},
      // Numbers that no single-precision argument or field holds.
      {15, 18, "9E99",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion year \"9E99\" (columns 15-18) lies beyond the range"
       " of a number"},
      {23, 29, "9E99",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the perihelion day \"9E99   \" (columns 23-29) lies beyond the"
       " range of a number"},
      {91, 95, "9E99",
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the absolute magnitude \"9E99 \" (columns 91-95) lies beyond the"
       " range of a number"},
      {97, 100, "2E38",  // 2.5 G = 5E38
       "kelvane: CometEls.txt: no ELM line for "
       "C/1995 O1: the slope parameter \"2E38\" (columns 97-100) lies beyond the"
       " range of a number"},
  };
  // Halley, the refused line, then Halley without a reference: the refused line's
  // reference must not be carried into the third file.
  const std::string no_reference = WithColumns(kHalley, 160, 168, "");
  for (const Case& t : cases) {
    SCOPED_TRACE(t.warning);
    const std::string bad = WithColumns(kHaleBopp, t.first, t.last, t.text);
    Conversion c = kReader.ConvertBytes(kHalley + "\n" + bad + "\n" + no_reference + "\n", {},
                                        CapturedConsole::Errors::kIntoOut);
    // The warning follows the line's own progress line; the run goes on and fails at the end.
    EXPECT_EQ(c.out, std::string(" Reading data for 1P/Halley... \n"
                                 " Reading data for C/1995O1... \n") +
                         t.warning + "\n Reading data for 1P/Halley... \n");
    EXPECT_EQ(c.files.size(), 1u);
    EXPECT_EQ(ElmSource(c.files["1PH.ELM"]), "Ref. MPC191592");
    EXPECT_EQ(Tally(c.result), "written 2, skipped 1, files failed 0");
  }
  // A line without designation is named as such.
  Conversion c =
      kReader.ConvertBytes(WithColumns(WithColumns(kHaleBopp, 103, 158, ""), 31, 39, "x") + "\n");
  EXPECT_EQ(c.err,
            "kelvane: CometEls.txt: no ELM line for "
            "the line without designation: the perihelion distance \"x        \""
            " (columns 31-39) is not a number\n");
}

// --- The program --------------------------------------------------------------------------

TEST(Readers, CometElsProgramConvertsTheCometFilePlainAndCompressedAlike) {
  const std::string golden = kCometData + "golden/CometEls.txt";
  // The name chooses the comet file reader, in any letter case, with or without ".gz".
  const std::pair<std::string, std::string> inputs[] = {
      {"CometEls.txt", "CometEls.txt"},
      {"COMETELS.TXT", "CometEls.txt"},
      {"CometEls.txt.gz", "CometEls.txt.gz"},
  };
  for (const auto& [name, file] : inputs) {
    SCOPED_TRACE(name);
    ProgramRun run = RunOn(ReadFileBytes(kCometData + file), name);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const std::string console = ReadFileBytes(golden + ".console.txt");
    EXPECT_EQ(run.result.out, "\n\n" + console);
    // Every line converted: as many ELM lines written as progress lines.
    const auto lines = static_cast<int>(std::count(console.begin(), console.end(), '\n'));
    EXPECT_EQ(testkit::MaskedTimes(run.result.err), testkit::Summary("in/" + name, {.created = lines}));
    EXPECT_EQ(Listing(run.files), ReadFileBytes(golden + ".files.txt"));
  }
}

TEST(Readers, CometElsProgramEndsWithStatus1AfterARefusedLine) {
  ProgramRun run =
      RunOn(WithColumns(kHaleBopp, 31, 39, "0,922046") + "\n" + kHalley + "\n", "CometEls.txt");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out,
            "\n\n Reading data for C/1995O1... \n Reading data for 1P/Halley... \n");
  EXPECT_EQ(testkit::MaskedTimes(run.result.err),
            "kelvane: in/CometEls.txt: no ELM line for "
            "C/1995 O1: the perihelion distance \"0,922046 \" (columns 31-39) is not a"
            " number\n" + testkit::Summary("in/CometEls.txt", {.created = 1, .skipped = 1}));
  ASSERT_EQ(run.files.size(), 1u);
  EXPECT_EQ(run.files.begin()->first, "1PH.ELM");
}

}  // namespace
}  // namespace kelvane::reader_tests
