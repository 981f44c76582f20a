// The two parts of --prune that the program's own runs reach only in few forms: which
// file contents count as a minor planet's ELM file, and the set of names written.

#include "output/prune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/own_files.h"
#include "output/written_names.h"

namespace kelvane {
namespace {

// A real ELM line of the database reader, as the file 00433 holds it.
const std::string kLine =
    "(4)            004330 2458247.9299609  2.152938532 0.0885158 0.12464967 2.63326272 "
    "1.81181024    1503.0 2000.0 2459000.50000 From 6964 Observations, 1821-2020\r\n";

// Only a file holding exactly one minor-planet ELM line gives a designation. The faults
// guarded: a comet's file, a file with a second line or no CR LF, taken for one.
TEST(Output, MinorPlanetOfElmFileTakesOneMinorPlanetLineOnly) {
  std::string comet = kLine;
  comet[20] = '1';
  std::string provisional = kLine;
  provisional.replace(10, 10, "   K07Tf8A");
  const struct {
    std::string content;
    std::optional<std::string_view> designation;
  } cases[] = {
      {kLine, "00433"},
      {provisional, "K07Tf8A"},
      {comet, std::nullopt},                            // the comet flag 1
      {kLine + kLine, std::nullopt},                    // two lines
      {kLine.substr(0, kLine.size() - 2) + "\n", std::nullopt},  // LF alone
      {kLine.substr(0, kLine.size() - 2), std::nullopt},         // no line end
      {std::string(kLine).replace(10, 10, std::string(10, ' ')), std::nullopt},  // no name
      {std::string(kLine).replace(10, 10, "  C/1995O1"), std::nullopt},  // not a designation
      {"hello\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MinorPlanetOfElmFile(c.content), c.designation) << c.content;
  }
}

// Every character of a packed or an unpacked designation has its place in a key, the
// name comes back whole from it, and keys sort as the names do byte by byte (prune names
// its files in that order). The faults guarded: a character dropped or taken for another
// (the case of a letter, '-' of a survey, '~'), a short name sorted after a longer one.
TEST(Output, NameKeysHoldDesignationsAndSortAsTheirNames) {
  const std::vector<std::string> sorted = {"-",       "0",         "00001", "0000199999", "00433",
                                           "1",       "2040P-L",   "A0001", "K07TF8A",    "K07Tf8A",
                                           "PLS2040", "Z",         "a0001", "zzzzzzzzzz", "~",
                                           "~0000",   "~~~~~~~~~~"};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::optional<std::uint64_t> key = NameKey(sorted[k]);
    ASSERT_TRUE(key) << sorted[k];
    EXPECT_EQ(NameOfKey(*key), sorted[k]);
    if (k > 0) {
      EXPECT_LT(*NameKey(sorted[k - 1]), *key) << sorted[k - 1] << " " << sorted[k];
    }
  }
  // No designation's file name: never a key.
  for (const std::string_view name : {"", "12345678901", "C1995O1.ELM", ".kelvane-lock", "2007 TF8",
                                      "C/1995O1", "a_b", "\xc3\xa9"}) {
    EXPECT_FALSE(NameKey(name)) << name;
  }
}

// Names are held exactly as written: a name differing in letter case only is another
// name, and what the listing has beyond them is left out, in its order.
TEST(Output, WrittenNamesHoldEveryNameExactly) {
  WrittenNames names;
  for (int n = 99999; n >= 0; --n) names.Add(std::to_string(n));  // not in key order
  names.Add("A0001");
  names.Add("K07Tf8A");
  names.Add("A0001");        // twice
  names.Add("12345678901");  // longer than any designation: not held
  names.Sort();
  EXPECT_TRUE(names.Has("0") && names.Has("99999") && names.Has("A0001") && names.Has("K07Tf8A"));
  EXPECT_FALSE(names.Has("100000") || names.Has("a0001") || names.Has("K07TF8A"));
  EXPECT_FALSE(names.Has("12345678901") || names.Has(""));

  std::vector<std::uint64_t> listed;
  for (const char* name : {"0", "100000", "A0001", "K07TF8A", "K07Tf8A", "a0001"}) {
    listed.push_back(*NameKey(name));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> left;
  for (std::uint64_t key : names.LeftOut(listed)) left.push_back(NameOfKey(key));
  EXPECT_EQ(left, (std::vector<std::string>{"100000", "K07TF8A", "a0001"}));
}

}  // namespace
}  // namespace kelvane
