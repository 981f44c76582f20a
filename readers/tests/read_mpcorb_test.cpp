#include "readers/read_mpcorb.h"

#include <gtest/gtest.h>

#include "testkit/posix_only.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "output/elm_directory.h"
#include "readers/tests/conversion_fixture.h"
#include "text/routines.h"
#include "testkit/captured_console.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {
namespace {

using testkit::CapturedConsole;
using testkit::kCeres;
using testkit::kVesta;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kMpcorbData = KELVANE_TESTDATA "/mpcorb/";

constexpr std::string_view kInputName = "MPCORB.DAT";
const Converter kReader(ReadMPCOrb, kInputName);

// --- Real databases ----------------------------------------------------------------------

// The golden files were made by this converter and checked against the columns of their
// lines by an independent decimal recomputation (testdata/mpcorb/verify_golden.py); two
// of them are worked by hand below.
TEST(Readers, MpcorbRealExcerptsGiveTheirGoldenFilesAndConsoleLines) {
  const std::vector<std::string> excerpts = {
      "skyfield-MPCORB.excerpt.DAT",      // K205V, one-decimal H with a blank after it
      "nebulosa-MPCORB.dat",              // K2555, two-decimal H
      "skychart-2005-06-04-first12.DAT",  // header; lines of 201 characters; names from column 166
      "skychart-2007-12-30-first12.DAT",  // header; old and new reference forms
      "skychart-2019-10-13-first12.DAT",  // the 43-line header
      "findorb-Astrometrica-MPCORB.DAT",  // temporary designation UKR0009, arc "55.3 min"
      "findorb-neoexchange-433.DAT",      // CR LF line ends
      "findorb-neoexchange-2011HP.DAT",   // provisional designation K11H00P, arc "160 days"
      "findorb-neoexchange-LSCTLZZ.DAT",
  };
  for (const std::string& excerpt : excerpts) {
    SCOPED_TRACE(excerpt);
    Conversion c = kReader.ConvertFile(kMpcorbData + excerpt);
    const std::string golden = kMpcorbData + "golden/" + excerpt + "/";
    EXPECT_EQ(c.out, ReadFileBytes(golden + "console.txt"));
    EXPECT_EQ(c.err, "");
    EXPECT_TRUE(c.clean());
    std::vector<std::string> expected_names;
    for (const auto& entry : std::filesystem::directory_iterator(golden)) {
      std::string name = entry.path().filename().string();
      if (name != "console.txt") expected_names.push_back(name);
    }
    std::sort(expected_names.begin(), expected_names.end());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : c.files) {
      names.push_back(name);
      EXPECT_EQ(bytes, ReadFileBytes(golden + name)) << name;
    }
    EXPECT_EQ(names, expected_names);
    EXPECT_EQ(c.result.sets_written, static_cast<int>(expected_names.size()));
  }
}

TEST(Readers, MpcorbLinesCheckedValueByValueAgainstTheirColumns) {
  // Ceres, columns: H 3.4, G 0.15, epoch K205V = 2020 May 31 = JD 2459000.5, M 162.68631,
  // peri 73.73161, node 80.28698, incl 10.58862, e 0.0775571, n 0.21406009, a 2.7676569,
  // 6751 observations over 1801-2019.
  //   Tp = 2459000.5 - 162.68631 / 0.21406009 = 2459000.5 - 760.00299728922 = 2458240.4970027
  //   q  = (1 - 0.0775571) * 2.7676569 = 2.553005457
  //   i  = 10.58862 * pi / 180 = 0.18480628; w = 73.73161 deg = 1.28685936; o = 80.28698 deg
  //      = 1.40127215
  //   magnitude code = 10000 * 0.15 + 3.4 = 1503.4
  EXPECT_EQ(kReader.ConvertOne(kCeres),
            "(1)            000010 2458240.4970027  2.553005457 0.0775571 0.18480628 1.28685936"
            " 1.40127215    1503.4 2000.0 2459000.50000 From 6751 Observations, 1801-2019\r\n");
  // Vesta: Tp = 2459000.5 - 204.32771 / 0.27150657 = 2459000.5 - 752.57003909703
  //           = 2458247.9299609
  //        q = (1 - 0.0885158) * 2.3620141 = 2.152938532
  //        i = 7.14190 deg = 0.12464967; w = 150.87484 deg = 2.63326272;
  //        o = 103.80908 deg = 1.81181024; code = 1500 + 3.0 = 1503.0
  EXPECT_EQ(kReader.ConvertOne(kVesta),
            "(4)            000040 2458247.9299609  2.152938532 0.0885158 0.12464967 2.63326272"
            " 1.81181024    1503.0 2000.0 2459000.50000 From 6964 Observations, 1821-2020\r\n");
}

TEST(Readers, MpcorbCompressedDatabaseConvertsLikeThePlainOne) {
  Conversion plain = kReader.ConvertFile(kMpcorbData + "skychart-2019-10-13-first12.DAT");
  Conversion packed = kReader.ConvertFile(kMpcorbData + "skychart-2019-10-13-first12.DAT.gz");
  EXPECT_EQ(packed.files, plain.files);
  EXPECT_EQ(packed.out, plain.out);
  EXPECT_EQ(plain.files.size(), 12u);
}

// --- Fields --------------------------------------------------------------------------------

TEST(Readers, MpcorbPackedEpochGivesTheJulianDateOfTheEpoch) {
  struct Case {
    const char* epoch;
    const char* JDEpoch;
  };
  const Case cases[] = {
      {"K205V", "2459000.50000"},  // 2020 May 31
      {"J9611", "2450083.50000"},  // 1996 January 1
      {"K07C1", "2454435.50000"},  // 2007 December 1
      {"K2555", "2460800.50000"},  // 2025 May 5
      {"I9911", "2414655.50000"},  // 1899 January 1: century letter I
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.epoch);
    // With a blank mean anomaly the time of perihelion is the epoch itself.
    std::string elm =
        kReader.ConvertOne(WithColumns(WithColumns(kCeres, 21, 25, t.epoch), 27, 35, ""));
    EXPECT_EQ(ElmField(elm, 111, 124), t.JDEpoch);
    EXPECT_EQ(ElmField(elm, 22, 37), std::string(t.JDEpoch) + "00");
  }
}

TEST(Readers, MpcorbTimeOfPerihelionAndPerihelionDistance) {
  struct Case {
    const char* M;
    const char* n;
    const char* e;
    const char* a;
    const char* Tp;
    const char* q;
  };
  const Case cases[] = {
      // JDEpoch 2459000.5 - 90 / 0.25 = 2458640.5; (1 - 0.1) * 2.5 = 2.25
      {"90.0", "0.25", "0.1", "2.5", "2458640.5000000", "2.250000000"},
      // all seven decimals of a: 0.9 * 3.1234567 = 2.81111103
      {"90.0", "0.25", "0.1", "3.1234567", "2458640.5000000", "2.811111030"},
      // a negative mean anomaly puts the perihelion after the epoch
      {"-1.0", "0.5", "0", "1", "2459002.5000000", "1.000000000"},
      // refused texts count as 0: no mean anomaly, no eccentricity, no axis
      {"1.2.3", "0.25", "x", "", "2459000.5000000", "0.000000000"},
      // Each is formed in 80-bit extended precision and rounded once into its double, the
      // same on every platform; plain double arithmetic writes another last digit here.
      // (1 - e) * a is 3.34662771450000000316 exactly, a hair above the decimal tie: the
      // extended product rounds to the double just below it; in double, 1 - e already
      // rounds up and the product lands above the tie, 3.346627715.
      {"162.68631", "0.21406009", "0.3329840", "5.0173125", "2458240.4970027", "3.346627714"},
      // 2459000.5 - 26.43586 / 0.19609481: in double, 2458865.6883750.
      {"26.43586", "0.19609481", "0.0775571", "2.7676569", "2458865.6883749", "2.553005457"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string(t.M) + " " + t.n + " " + t.e + " " + t.a);
    std::string line = WithColumns(kCeres, 27, 35, t.M);
    line = WithColumns(line, 81, 91, t.n);
    line = WithColumns(line, 71, 79, t.e);
    line = WithColumns(line, 93, 103, t.a);
    std::string elm = kReader.ConvertOne(line);
    EXPECT_EQ(ElmField(elm, 22, 37), t.Tp);
    EXPECT_EQ(ElmField(elm, 38, 50), t.q);
  }
}

TEST(Readers, MpcorbMagnitudesTakeTheirDefaultsWhenRefusedOrZero) {
  struct Case {
    const char* H;  // columns 9-13
    const char* G;  // columns 15-19
    const char* code;
  };
  const Case cases[] = {
      {" 3.4 ", " 0.15", "1503.4"},   // the MPC's "3.4 ": the blank after the number is ignored
      {"12.84", " 0.15", "1512.8"},
      {"", " 0.15", "1514.0"},        // blank H: 14.0
      {" 0.00", " 0.15", "1514.0"},   // H of 0: 14.0
      {" 1 2 ", " 0.15", "1514.0"},   // a blank inside the number is refused
      {"-1.5 ", " 0.15", "-1501.5"},  // a negative H negates the code
      {" 3.4 ", "", "1503.4"},        // blank G: 0.15
      {" 3.4 ", " 0.00", "1503.4"},   // G of 0: 0.15
      {" 3.4 ", "-0.12", "-1196.6"},  // G -0.12 is kept: -1200 + 3.4
      {" 3.4 ", "0.3x ", "1503.4"},   // a letter after the number is refused
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(std::string("H '") + t.H + "' G '" + t.G + "'");
    std::string elm = kReader.ConvertOne(WithColumns(WithColumns(kCeres, 9, 13, t.H), 15, 19, t.G));
    EXPECT_EQ(ElmField(elm, 94, 103), t.code);
  }
}

TEST(Readers, MpcorbReferenceTextFromObservationsAndArc) {
  struct Case {
    const char* observations;  // columns 118-122
    const char* arc;           // columns 128-136
    const char* Source;
  };
  const Case cases[] = {
      {"  412", "1998-2004", "From 412 Observations, 1998-2004"},
      {"   23", "  12 days", "From 23 Observations, 12 days"},
      {"", "", "From  Observations, "},
  };
  for (const Case& t : cases) {
    std::string line = WithColumns(kCeres, 118, 122, t.observations);
    std::string elm = kReader.ConvertOne(WithColumns(line, 128, 136, t.arc));
    EXPECT_EQ(ElmSource(elm), t.Source);
  }
}

TEST(Readers, MpcorbPackedDesignationNamesTheFile) {
  struct Case {
    const char* columns;  // from column 1
    const char* file;
  };
  const Case cases[] = {
      {"12345", "12345"},      // column 6 blank; no extension
      {"K01A12B", "K01A12B"},  // provisional
      {"a0001", "a0001"},      // 360001: a lower-case letter and four digits
      {"~0AbC", "~0AbC"},      // from 620000 on: "~" and four base-62 characters
      {"K20Ab5Z", "K20Ab5Z"},  // cycle count 375 as the lower-case letter b
      {"LSCTLZZ", "LSCTLZZ"},  // an observer's temporary designation
      {"K01A-2B", "K01A"},     // the first other character ends the designation
      {"ABCDEFGHIJKL", "ABCDEFGHIJ"},  // at most 10 kept
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.columns);
    std::string line = WithColumns(kCeres, 1, 8, "");
    line.replace(0, std::string_view(t.columns).size(), t.columns);
    Conversion c = kReader.ConvertBytes(line + "\n");
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files.begin()->first, t.file);
    // ShortName is the designation right-aligned in columns 11-20 of the ELM line.
    EXPECT_EQ(ElmField(c.files.begin()->second, 11, 20), t.file);
  }
}

TEST(Readers, MpcorbReadableDesignationFromColumn166InTheProgressLine) {
  struct Case {
    std::size_t column;
    const char* text;
    const char* line;
  };
  const Case cases[] = {
      {167, "(12345) Testname", " Reading data for (12345)... "},
      {167, "2001 AB12", " Reading data for 2001 AB12 ... "},  // one trailing blank kept
      {166, "", " Reading data for ... "},  // blank to the end: no ")" for an empty name
      {166, "(1234567890", " Reading data for (123456789... "},  // full: no ")"
      {170, "2001 ab", " Reading data for 2001 ... "},          // lower case ends the name
      {180, "K", " Reading data for K         ... "},           // blanks skipped first
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    std::string line = WithColumns(kCeres, 166, 202, "");
    line = WithColumns(line, t.column, 202, t.text);
    Conversion c = kReader.ConvertBytes(line + "\n");
    EXPECT_EQ(c.out, std::string(t.line) + "\n");
    // The ELM line carries the name without trailing blanks, filled to 10.
    const std::string_view progress(t.line);
    std::string name(WithoutTrailingBlanks(progress.substr(18, progress.size() - 22)));
    name.resize(10, ' ');
    EXPECT_EQ(OnlyFile(c).substr(0, 10), name);
  }
}

// --- Lines ---------------------------------------------------------------------------------

TEST(Readers, MpcorbLinesOf170CharactersOrFewerArePassedOver) {
  Conversion c170 = kReader.ConvertBytes(kCeres.substr(0, 170) + "\n");
  EXPECT_TRUE(c170.files.empty());
  EXPECT_EQ(c170.out, "");
  // 171 characters hold every field but the readable designation.
  Conversion c171 = kReader.ConvertBytes(kCeres.substr(0, 171) + "\n");
  EXPECT_EQ(c171.out, " Reading data for ... \n");
  EXPECT_EQ(ElmSource(OnlyFile(c171)), "From 6751 Observations, 1801-2019");
  EXPECT_EQ(OnlyFile(c171).substr(0, 21), "               000010");
}

TEST(Readers, MpcorbCrLfLfCrAndAMissingLastLineEndReadAlike) {
  const std::string header = "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)";
  Conversion lf = kReader.ConvertBytes(header + "\n\n" + kCeres + "\n" + kVesta + "\n");
  ASSERT_EQ(lf.files.size(), 2u);
  EXPECT_EQ(lf.out, " Reading data for (1)... \n Reading data for (4)... \n");
  for (const std::string& input : {header + "\r\n\r\n" + kCeres + "\r\n" + kVesta + "\r\n",
                                   header + "\r\r" + kCeres + "\r" + kVesta + "\r",
                                   header + "\n\n" + kCeres + "\n" + kVesta,
                                   header + "\r\n\r\n" + kCeres + "\r\n" + kVesta}) {
    Conversion c = kReader.ConvertBytes(input);
    EXPECT_EQ(c.files, lf.files);
    EXPECT_EQ(c.out, lf.out);
  }
}

TEST(Readers, MpcorbOnlyTheFirst255CharactersOfALineCount) {
  // A name behind column 255 is cut off with the rest of the line; the next line is read
  // from its own start.
  std::string longer = WithColumns(kCeres, 166, 300, "");
  longer = WithColumns(longer, 256, 300, "(99) Cut");
  Conversion c = kReader.ConvertBytes(longer + "\n" + kVesta + "\n");
  EXPECT_EQ(c.out, " Reading data for ... \n Reading data for (4)... \n");
  EXPECT_EQ(c.files.size(), 2u);
}

TEST(Readers, MpcorbLaterLineOfTheSameDesignationReplacesTheFile) {
  std::string second = WithColumns(kVesta, 1, 7, "00001");
  Conversion c = kReader.ConvertBytes(kCeres + "\n" + second + "\n");
  ASSERT_EQ(c.files.size(), 1u);
  EXPECT_EQ(ElmSource(c.files.at("00001")), "From 6964 Observations, 1821-2020");
}

TEST(Readers, MpcorbEmptyPackedDesignationSendsTheElmLineToStandardOutput) {
  Conversion c = kReader.ConvertBytes(WithColumns(kCeres, 1, 7, "-0001") + "\n" + kVesta + "\n");
  EXPECT_EQ(c.files.size(), 1u);  // only Vesta's
  EXPECT_EQ(c.out,
            " Reading data for (1)... \n"
            "(1)                 0 2458240.4970027  2.553005457 0.0775571 0.18480628 1.28685936"
            " 1.40127215    1503.4 2000.0 2459000.50000 From 6751 Observations, 1801-2019\r\n"
            " Reading data for (4)... \n");
  EXPECT_EQ(Tally(c.result), "written 2, skipped 0, files failed 0");
}

// --- Orbits that cannot be written ---------------------------------------------------------

TEST(Readers, MpcorbOrbitWithoutUsableMotionIsSkippedWithAWarning) {
  struct Case {
    std::size_t first, last;
    const char* text;
    const char* warning;
  };
  const Case cases[] = {
      {81, 91, " 0.00000000",
       "kelvane: MPCORB.DAT: no ELM line for "
       "00001: the mean daily motion \" 0.00000000\" (columns 81-91) is 0"},
      {81, 91, "",
       "kelvane: MPCORB.DAT: no ELM line for "
       "00001: the mean daily motion \"           \" (columns 81-91) is not a number"},
      {81, 91, "0.2140 009",
       "kelvane: MPCORB.DAT: no ELM line for "
       "00001: the mean daily motion \"0.2140 009 \" (columns 81-91) is not a number"},
      // M / n beyond the range of a double
      {81, 91, "1e-320",
       "kelvane: MPCORB.DAT: no ELM line for "
       "00001: its time of perihelion or perihelion distance lies beyond the range"
       " of a number"},
      // (1 - e) * a beyond the range of a double
      {71, 79, "-1e300",
       "kelvane: MPCORB.DAT: no ELM line for "
       "00001: its time of perihelion or perihelion distance lies beyond the range"
       " of a number"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text);
    std::string bad = WithColumns(kCeres, t.first, t.last, t.text);
    if (t.first == 71) bad = WithColumns(bad, 93, 103, "1e300");
    Conversion c = kReader.ConvertBytes(bad + "\n" + kVesta + "\n", {},
                                        CapturedConsole::Errors::kIntoOut);
    // The warning follows the line's own progress line; the run goes on and fails at the end.
    EXPECT_EQ(c.out, std::string(" Reading data for (1)... \n") + t.warning +
                         "\n Reading data for (4)... \n");
    EXPECT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files.count("00004"), 1u);
    EXPECT_EQ(Tally(c.result), "written 1, skipped 1, files failed 0");
  }
  // A line without packed designation is named as such.
  Conversion c = kReader.ConvertBytes(WithColumns(WithColumns(kCeres, 1, 7, "-"), 81, 91, "0") + "\n");
  EXPECT_EQ(c.err,
            "kelvane: MPCORB.DAT: no ELM line for "
            "the line without packed designation: the mean daily motion \"0          \""
            " (columns 81-91) is 0\n");
}

// --- ELM files that cannot be written ------------------------------------------------------

TEST(Readers, MpcorbElmFileThatCannotBeCreatedIsReportedAndTheRunGoesOn) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf(kInputName), kCeres + "\n" + kVesta + "\n");
  ASSERT_EQ(std::filesystem::create_directory(dir.PathOf("00001")), true);
  Conversion c = kReader.ConvertInto(dir, dir.PathOf(kInputName));
  EXPECT_EQ(c.out, " Reading data for (1)... \n Reading data for (4)... \n");
  EXPECT_EQ(c.err, "kelvane: 00001: can not create the ELM file: it is a directory\n");
  EXPECT_EQ(Tally(c.result), "written 1, skipped 0, files failed 1");
  EXPECT_EQ(c.files.count("00004"), 1u);
}

// A link at an output name leads elsewhere (here a device): it is refused, never followed.
TEST(Readers, MpcorbLinkInPlaceOfAnElmFileIsRefusedAndTheRunGoesOn) {
  KELVANE_POSIX_ONLY("/dev/full and symbolic links");
#ifndef _WIN32
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf(kInputName), kCeres + "\n" + kVesta + "\n");
  ASSERT_EQ(::symlink("/dev/full", dir.PathOf("00001").c_str()), 0);
  Conversion c = kReader.ConvertInto(dir, dir.PathOf(kInputName));
  EXPECT_EQ(c.out, " Reading data for (1)... \n Reading data for (4)... \n");
  EXPECT_EQ(c.err, "kelvane: 00001: can not create the ELM file: it is a symbolic link\n");
  EXPECT_FALSE(c.ended);
  EXPECT_EQ(Tally(c.result), "written 1, skipped 0, files failed 1");
  EXPECT_EQ(c.files.count("00004"), 1u);
#endif
}

// --- The program --------------------------------------------------------------------------

TEST(Readers, MpcorbProgramConvertsTheDatabasePlainAndCompressedAlike) {
  const std::string excerpt = "skychart-2019-10-13-first12.DAT";
  const std::string golden = kMpcorbData + "golden/" + excerpt + "/";
  // The name chooses the database reader, in any letter case, with or without ".gz".
  const std::pair<std::string, std::string> inputs[] = {
      {"MPCORB.DAT", excerpt},
      {"mpcorb.dat", excerpt},
      {"MPCORB.DAT.gz", excerpt + ".gz"},
  };
  for (const auto& [name, file] : inputs) {
    SCOPED_TRACE(name);
    ProgramRun run = RunOn(ReadFileBytes(kMpcorbData + file), name);
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "\n\n" + ReadFileBytes(golden + "console.txt"));
    EXPECT_EQ(testkit::MaskedTimes(run.result.err), testkit::Summary("in/" + name, {.created = 12}));
    ASSERT_EQ(run.files.size(), 12u);
    for (const auto& [elm, bytes] : run.files) EXPECT_EQ(bytes, ReadFileBytes(golden + elm)) << elm;
  }
}

TEST(Readers, MpcorbProgramEndsWithStatus1AfterASkippedOrbit) {
  ProgramRun run = RunOn(WithColumns(kCeres, 81, 91, "0") + "\n" + kVesta + "\n", "MPCORB.DAT");
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.result.out, "\n\n Reading data for (1)... \n Reading data for (4)... \n");
  EXPECT_EQ(testkit::MaskedTimes(run.result.err),
            "kelvane: in/MPCORB.DAT: no ELM line for "
            "00001: the mean daily motion \"0          \" (columns 81-91) is 0"
            "\n" + testkit::Summary("in/MPCORB.DAT", {.created = 1, .skipped = 1}));
  EXPECT_EQ(run.files.size(), 1u);
}

// Converts the database at path into dir, reading the coming files ahead or not.
ReaderTally ConvertReadingAhead(const ScopedTempDir& dir, const std::string& path, bool ahead,
                                Console& console) {
  ElmDirectoryOptions options;
  options.path = dir.path();
  options.letter_case = platform::LetterCase::kCounts;
  options.read_ahead = ahead;
  const std::unique_ptr<ElmDirectory> output = ElmDirectory::Open(options, console);
  ReaderTally tally;
  if (!output) {
    ADD_FAILURE() << "no output directory at " << dir.path();
    return tally;
  }
  ReadMPCOrb(path, ReaderContext{console, *output}, tally);
  EndWrites(ReaderContext{console, *output}, tally);
  return tally;
}

// A repeat run that reads the coming files ahead leaves what one without it leaves, with
// the same console lines and counts: unchanged, changed, emptied and missing files, a name
// met twice within the window (the second set must see the first one's line), a line
// without a usable orbit and a heading among the orbit lines.
TEST(Readers, MpcorbRepeatRunReadingAheadLeavesWhatOneWithoutItLeaves) {
  std::vector<std::string> orbits;
  std::istringstream lines(ReadFileBytes(KELVANE_TESTDATA "/../samples/MPCORB.DAT"));
  for (std::string line; std::getline(lines, line) && orbits.size() < 600;) {
    if (line.size() > 170) orbits.push_back(line);
  }
  ASSERT_EQ(orbits.size(), 600u);
  // The fifth object again ten sets later, with other observations: its file holds this
  // line from the first run, so a look at it taken before the first set rewrote it would
  // call the second set unchanged and leave the first one's line.
  std::string again = orbits[4];
  again.replace(117, 5, "99999");
  std::string input = "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)\n\n";
  for (std::size_t k = 0; k < orbits.size(); ++k) {
    input += orbits[k] + "\n";
    if (k == 14) input += again + "\n";
    if (k == 20) input += "----------\n\n";
  }
  std::string no_motion = orbits[30];
  no_motion.replace(80, 11, "  0.0000000");  // the mean daily motion, 0
  input += no_motion + "\n";

  Conversion results[2];
  for (bool ahead : {false, true}) {
    ScopedTempDir dir;
    const std::string path = dir.PathOf("MPCORB.DAT");
    WriteFileBytes(path, input);
    CapturedConsole first;
    ConvertReadingAhead(dir, path, false, first);
    // What a day's edition and a kill leave: changed, emptied and missing files.
    int k = 0;
    for (const std::string& name : dir.Files()) {
      if (name == "MPCORB.DAT" || name[0] == '.') continue;
      const std::string file = dir.PathOf(name);
      if (k % 5 == 1) WriteFileBytes(file, ReadFileBytes(file).substr(0, 40) + "\r\n");
      if (k % 7 == 2) WriteFileBytes(file, "");
      if (k % 11 == 3) std::filesystem::remove(file);
      ++k;
    }
    CapturedConsole console;
    Conversion& c = results[ahead ? 1 : 0];
    c.result = ConvertReadingAhead(dir, path, ahead, console);
    for (const std::string& name : dir.Files()) c.files[name] = ReadFileBytes(dir.PathOf(name));
    c.out = console.Out();
    c.err = console.Err();
    for (std::size_t at; (at = c.err.find(dir.PathOf(""))) != std::string::npos;) {
      c.err.erase(at, dir.PathOf("").size());
    }
  }
  EXPECT_EQ(results[1].files, results[0].files);
  EXPECT_EQ(results[1].out, results[0].out);
  EXPECT_EQ(results[1].err, results[0].err);
  EXPECT_EQ(Tally(results[1].result), Tally(results[0].result));
  EXPECT_GT(results[0].result.files_changed, 0);
  EXPECT_GT(results[0].result.files_unchanged, 0);
  EXPECT_EQ(results[0].result.sets_skipped, 1);
  EXPECT_NE(results[1].files.at("00005").find("99999"), std::string::npos);
}

}  // namespace
}  // namespace kelvane::reader_tests
