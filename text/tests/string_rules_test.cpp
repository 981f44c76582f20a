/*
 * Checks the edge cases of one-based substring, search and delete, and of strings with a fixed
 * capacity. Substring and Search give back a result, while Delete changes a ShortString in place,
 * so its loop builds a fresh one for each row. The tables put positions and counts out of range
 * next to ordinary ones, and a failing row prints its inputs.
 */
#include "text/string_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/short_string.h"

namespace kelvane {
namespace {

// Moving a low start up to 1 does not shorten the count: start -5 with count 1 still gives "a".
TEST(Text, SubstringTakesCharactersFromAPosition) {
  struct Case {
    std::string text;
    int start, count;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"abc", 2, 10, "bc"},  // shorter when the text ends first
           {"abc", 4, 1, ""},     // start beyond the end
           {"abc", 3, 1, "c"},
           {"abc", 0, 2, "ab"},   // a start below 1 counts as 1
           {"abc", -5, 1, "a"},
           {"abc", 1, 0, ""},
           {"abc", 1, -1, ""},
           {"", 1, 1, ""},
       }) {
    EXPECT_EQ(std::string(Substring(c.text, c.start, c.count)), c.expected)
        << '"' << c.text << "\" " << c.start << ' ' << c.count;
  }
}

// 0 means not found, which cannot be mistaken for a match at the front, since that gives 1. An
// empty pattern counts as not found.
TEST(Text, SearchFindsTheFirstExactOccurrence) {
  struct Case {
    std::string pattern, text;
    int expected;
  };
  for (const Case& c : std::vector<Case>{
           {"jdt", "Epoch JDT 2450000", 0},  // letter case matters
           {"JDT", "Epoch JDT 2450000 JDT", 7},
           {"", "abc", 0},
           {"abc", "abc", 1},
           {"abcd", "abc", 0},
           {"c", "abc", 3},
       }) {
    EXPECT_EQ(Search(c.pattern, c.text), c.expected)
        << '"' << c.pattern << "\" in \"" << c.text << '"';
  }
}

// Unlike Substring, Delete does not move a start below 1 up to 1: it leaves the text as it was.
TEST(Text, DeleteRemovesCharactersFromAPosition) {
  struct Case {
    std::string text;
    int start, count;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{
           {"abc", 5, 1, "abc"},  // start beyond the end
           {"abc", 4, 1, "abc"},
           {"abc", 2, 10, "a"},   // all to the end when fewer remain
           {"abc", 0, 1, "abc"},  // start below 1
           {"abc", 2, 0, "abc"},
           {"abc", 2, -1, "abc"},
           {"abcde", 2, 2, "ade"},
           {"abc", 3, 1, "ab"},
       }) {
    ShortString<10> text(c.text);
    Delete(text, c.start, c.count);
    EXPECT_EQ(text.str(), c.expected) << '"' << c.text << "\" " << c.start << ' ' << c.count;
  }
}

TEST(Text, StoredStringIsCutAtItsMaximum) {
  // The 200 characters leave room for 255 - 200 = 55 of the 100 appended.
  LineText line(std::string(200, 'a'));
  line.append(std::string(100, 'b'));  // concatenation keeps the first 255 characters
  EXPECT_EQ(line.str(), std::string(200, 'a') + std::string(55, 'b'));

  ShortString<10> designation("C/1995 O1 H");  // 11 typed, 10 kept
  EXPECT_EQ(designation.str(), "C/1995 O1 ");
  designation = LineText("ab").view();
  EXPECT_EQ(designation.str(), "ab");  // storing a shorter text replaces all of it
}

TEST(Text, StringComparisonIsExact) {
  EXPECT_FALSE(LineText("MPCORB.DAT") == "mpcorb.dat");
  // A trailing blank makes the texts differ: neither side is padded or trimmed.
  EXPECT_FALSE(LineText("MPCORB.DAT") == "MPCORB.DAT ");
  EXPECT_TRUE(LineText("MPCORB.DAT") == "MPCORB.DAT");
}

}  // namespace
}  // namespace kelvane
