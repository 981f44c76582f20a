#include "text/routines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "text/short_string.h"
#include "testkit/scoped_temp_dir.h"
#include "text/text_file.h"

namespace kelvane {
namespace {

using namespace std::string_literals;  // "\0" inside texts

// The blank helpers take code 32 only, unlike Trim, which takes NULs too.
TEST(Text, BlankHelpersTakeTheBlankOnly) {
  struct Case {
    std::string text, leading, trailing, both;
  };
  for (const Case& c : std::vector<Case>{
           {"  a b  ", "a b  ", "  a b", "a b"},  // blanks inside stay
           {"\0 x \0"s, "\0 x \0"s, "\0 x \0"s, "\0 x \0"s},  // a NUL is no blank
           {"\t x\t", "\t x\t", "\t x\t", "\t x\t"},  // nor is a tab
           {"   ", "", "", ""},
           {"", "", "", ""},
       }) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(LeadingBlanks(c.text), c.text.size() - c.leading.size());
    EXPECT_EQ(WithoutLeadingBlanks(c.text), c.leading);
    EXPECT_EQ(WithoutTrailingBlanks(c.text), c.trailing);
    EXPECT_EQ(WithoutBlanksAtEnds(c.text), c.both);
  }
}

TEST(Text, DeleteLeadingBlanksKeepsTheRest) {
  struct Case {
    std::string text, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"   ab c ", "ab c "},  // blanks inside and at the end stay
           {"\t a", "\t a"},      // a tab is no blank
           {"   ", ""},
           {"", ""},
       }) {
    LineText line(c.text);
    DeleteLeadingBlanks(line);
    EXPECT_EQ(line.str(), c.expected) << '"' << c.text << '"';
  }
}

TEST(Text, GetValReadsTheNumberAtAPosition) {
  struct Case {
    std::string line;
    std::int16_t i;
    double value;
    std::int16_t code;
  };
  for (const Case& c : std::vector<Case>{
           {"q  0.914", 2, 0.914, 0},
           {"a -1.5", 2, 0, 1},          // the sign ends the run before it begins
           {"e  ", 2, 0, 1},             // the last character, a blank, is not skipped
           {"e  7", 2, 7, 0},            // skipping may reach the last character
           {"x 12", 9, 0, 1},            // start beyond the end
           {"w 1.2.3", 2, 0, 4},         // position of the second point within the run
           {"n . ", 2, 0, 0},
           {"Peri.  110.28xyz", 6, 110.28, 0},
           {"5", 1, 5, 0},
           {"12345", 3, 345, 0},         // starts exactly at i
           {"T 1997 03 09.63", 3, 1997, 0},
           {"q 1e5", 3, 1, 0},           // the exponent letter ends the run
       }) {
    std::int16_t code = 99;
    double value = GetVal(c.line, c.i, code);
    EXPECT_EQ(code, c.code) << '"' << c.line << "\" from " << c.i;
    EXPECT_EQ(value, c.value) << '"' << c.line << "\" from " << c.i;
  }
}

TEST(Text, NumberRunTakesTheNumberCharactersAtAPosition) {
  struct Case {
    std::string line;
    int i;
    std::string run;
  };
  for (const Case& c : std::vector<Case>{
           {"G  0.157 x", 2, "0.157"},
           {"G0.29", 2, "0.29"},
           {"G 1.2.3", 2, "1.2.3"},  // a second point is still part of the run
           {"G -0.15", 2, ""},
           {"G  ", 2, ""},
           {"G", 2, ""},
           {"G 5", 9, ""},
           {"  7x", -3, "7"},  // a start below 1 counts as 1
       }) {
    EXPECT_EQ(NumberRun(c.line, c.i), c.run) << '"' << c.line << "\" from " << c.i;
  }
}

TEST(Text, MakeFileNameKeepsCapitalsAndDigits) {
  struct Case {
    std::string name, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"C/1995O1(H", "C1995O1H.ELM"},
           {"ABCDEFGHIJ", "ABCDEFGH.ELM"},
           {"12-34 ab", "1234.ELM"},  // lower case is dropped, not converted
           {"abc", ".ELM"},
           {"", ".ELM"},
           {"\xC4" "B\xDC" "9", "B9.ELM"},
           {"1P/Halley", "1PH.ELM"},
       }) {
    EXPECT_EQ(MakeFileName(c.name).str(), c.expected) << '"' << c.name << '"';
  }
}

TEST(Text, TrimTakesBlanksAndNulsOffBothEnds) {
  struct Case {
    std::string text, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"  12 \0"s, "12"},
           {"\0\0"s, ""},
           {" a b ", "a b"},
           {"\ta\t", "\ta\t"},
           {"\0 x\0y \0"s, "x\0y"s},  // NUL inside stays
       }) {
    EXPECT_EQ(std::string(Trim(c.text)), c.expected);
  }
}

TEST(Text, ToNumGivesTheValueOfADigitOrLetter) {
  struct Case {
    char ch;
    int expected;
  };
  for (const Case& c : std::vector<Case>{
           {'0', 0}, {'9', 9}, {'A', 10}, {'K', 20}, {'V', 31}, {'Z', 35}, {'a', 42},
           {'z', 67}, {' ', 233}, {'\0', 201}, {'@', 9}, {'[', 36}, {'/', 248}, {'\xFF', 200},
       }) {
    EXPECT_EQ(ToNum(c.ch), c.expected) << "code " << int(static_cast<unsigned char>(c.ch));
  }
}

TEST(Text, UpCaseStrRaisesLowerCaseLetters) {
  struct Case {
    std::string text, expected;
  };
  for (const Case& c : std::vector<Case>{
           {"mpcorb.dat", "MPCORB.DAT"},
           {"aZz", "AZZ"},
           {"09`{@[\xE4\xFC", "09`{@[\xE4\xFC"},  // neighbours of a..z and bytes above 127
           {"", ""},
       }) {
    EXPECT_EQ(UpCaseStr(c.text).str(), c.expected) << '"' << c.text << '"';
  }
}

TEST(Text, SkipEmptyLinesGivesTheFirstLineWithText) {
  struct Case {
    std::string bytes;
    std::string line;       // what SkipEmptyLines returns
    bool at_end;            // the end-of-text test right after
    std::string next_line;  // the line read after it
  };
  for (const Case& c : std::vector<Case>{
           {"  \r\n\r\n  Comet X\r\nnext\r\n", "Comet X", false, "next"},
           {"  \n\n  Comet X\nnext\n", "Comet X", false, "next"},  // LF line ends
           {"  \r\n\r\n   \r\n", "", true, ""},
           {"\t\r\n", "\t", true, ""},                    // a tab is content
           {"\r\n  last", "last", true, ""},              // last line without a line end
           {"  \r\n\x1A" "behind\r\n", "", true, ""},     // nothing behind Ctrl-Z is read
           {"", "", true, ""},
       }) {
    testkit::ScopedTempDir dir;
    testkit::WriteFileBytes(dir.PathOf("lines.txt"), c.bytes);
    TextFile file;
    ASSERT_TRUE(file.Open(dir.PathOf("lines.txt")));
    LineText line("garbage");
    SkipEmptyLines(file, line);
    EXPECT_EQ(line.str(), c.line) << testing::PrintToString(c.bytes);
    EXPECT_EQ(file.AtEndOfText(), c.at_end) << testing::PrintToString(c.bytes);
    LineText next;
    file.ReadLine(next);
    EXPECT_EQ(next.str(), c.next_line) << testing::PrintToString(c.bytes);
    file.Close();
  }
}

}  // namespace
}  // namespace kelvane
