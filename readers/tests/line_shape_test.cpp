// The shapes the block reader looks for in the first lines of its input: real database and
// comet-file lines are told from headers, element blocks and lines that only look alike.

#include "readers/line_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "readers/tests/conversion_fixture.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {
namespace {

using testkit::ReadFileBytes;

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";
const std::string kHaleBopp =
    "    CJ95O010  1997 03 29.0299  0.922046  0.994905  130.6979  281.7618   89.7572  "
    "20260531  -2.0  4.0  C/1995 O1 (Hale-Bopp)                                    MPC194091";

TEST(Readers, LineShapeTellsRealLinesFromLinesThatOnlyLookAlike) {
  struct Case {
    const char* what;
    std::string line;
    LineShape shape;
  };
  const Case cases[] = {
      {"database line", testkit::kCeres, LineShape::kDatabase},
      {"database line cut after column 171", testkit::kCeres.substr(0, 171), LineShape::kDatabase},
      {"database line of 170 characters", testkit::kCeres.substr(0, 170), LineShape::kOther},
      {"database line without designation", WithColumns(testkit::kCeres, 1, 5, ""),
       LineShape::kOther},
      {"database line, a letter in the eccentricity", WithColumns(testkit::kCeres, 71, 79, "0.07x"),
       LineShape::kOther},
      {"database line, blanks in the epoch", WithColumns(testkit::kCeres, 21, 25, "K20"),
       LineShape::kOther},
      // Every field is a number in its columns, but so are the blank columns between them.
      {"long line of digits", std::string(200, '7'), LineShape::kOther},
      {"database line, H run into G", WithColumns(testkit::kCeres, 14, 14, "1"), LineShape::kOther},
      {"database line, a digit between n and a", WithColumns(testkit::kCeres, 92, 92, "5"),
       LineShape::kOther},
      {"comet-file line, a digit between e and the argument", WithColumns(kHaleBopp, 50, 50, "5"),
       LineShape::kOther},
      {"comet-file line, a letter before its designation", WithColumns(kHaleBopp, 102, 102, "x"),
       LineShape::kOther},
      {"comet-file line", kHaleBopp, LineShape::kCometFile},
      {"comet-file line up to its designation", kHaleBopp.substr(0, 103), LineShape::kCometFile},
      {"comet-file line, a letter in q", WithColumns(kHaleBopp, 31, 39, "0.9x"), LineShape::kOther},
      {"comet-file line without its designation", kHaleBopp.substr(0, 102), LineShape::kOther},
      // The header is told by its words, at the start of the text only (ShapeOfFirstLines).
      {"database header", "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)", LineShape::kOther},
      {"database separator", std::string(160, '-'), LineShape::kOther},
      {"block name line", "C/1995 O1", LineShape::kOther},
      {"block line", "e   0.99        Incl.   89.5", LineShape::kOther},
      {"long block line",
       "From 2058 observations 2010 Dec. 10-2011 Aug. 1, mean residual 0\".5." +
           std::string(120, ' '),
       LineShape::kOther},
      {"empty line", "", LineShape::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapeOfLine(c.line), c.shape) << c.what;
}

// The first bytes of the samples, as the program looks at them: the database by its header
// line, the comet file by its first line, the blocks never.
TEST(Readers, LineShapeOfTheFirstLinesOfTheSamples) {
  struct Case {
    std::string path;
    LineShape shape;
  };
  const Case cases[] = {
      {kSamples + "MPCORB.DAT", LineShape::kDatabase},
      {KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT", LineShape::kDatabase},
      {kSamples + "CometEls.txt", LineShape::kCometFile},
      {KELVANE_TESTDATA "/cometels/skychart-Cometsample-2006-02-16.dat", LineShape::kCometFile},
      {kSamples + "comets.txt", LineShape::kOther},
      {KELVANE_TESTDATA "/blocks/findorb-elem_out-examples.txt", LineShape::kOther},
      {KELVANE_TESTDATA "/blocks/starjs-C2009P1-Garradd.txt", LineShape::kOther},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeOfFirstLines(ReadFileBytes(c.path).substr(0, 64 * 1024)), c.shape) << c.path;
  }
}

// Only the first line that is not blank counts; CR, LF and CR LF end lines alike, and a line
// cut off by the end of the bytes counts.
TEST(Readers, LineShapeIsThatOfTheFirstLineThatIsNotBlank) {
  const std::string header = "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)";
  struct Case {
    const char* what;
    std::string text;
    LineShape shape;
  };
  const Case cases[] = {
      {"header", header + "\n\nThis file contains", LineShape::kDatabase},
      {"header after blank lines", "\r\n   \r" + header, LineShape::kDatabase},
      {"header with more after it", header + " 2024-06-01\n", LineShape::kDatabase},
      {"header indented", " " + header + "\n", LineShape::kOther},
      {"header after another line", "Orbits\n" + header + "\n", LineShape::kOther},
      {"comet-file line after blank lines", "\r\n  \r" + kHaleBopp, LineShape::kCometFile},
      {"database line cut by the end", "\n" + testkit::kCeres, LineShape::kDatabase},
      {"database line after a heading", "Header\n" + testkit::kCeres + "\r\n", LineShape::kOther},
      {"a block, then a database line", "(1) Ceres\r\n" + testkit::kCeres, LineShape::kOther},
      {"blank lines only", "\n   \r\n", LineShape::kOther},
      {"nothing", "", LineShape::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(ShapeOfFirstLines(c.text), c.shape) << c.what;

  // That line is whole once a line end follows it; blank lines before it do not count.
  EXPECT_TRUE(HoldsFirstLine("\r\n  \n00001 3.34\r"));
  EXPECT_FALSE(HoldsFirstLine("\r\n  \n00001 3.34"));
  EXPECT_FALSE(HoldsFirstLine("\r\n  \n"));
  EXPECT_FALSE(HoldsFirstLine(""));
}

}  // namespace
}  // namespace kelvane::reader_tests
