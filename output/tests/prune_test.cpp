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
      {std::string(kLine).replace(10, 10, "   _QC0aEM"), "_QC0aEM"},  // the extended form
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

// A file may be pruned only under the packed or the unpacked designation on its line. The
// faults guarded: a rule that reads the content alone (a copy under another name, a file
// of the comet reader), or the name alone.
TEST(Output, MayPruneOnlyAFileNamedByTheDesignationOnItsLine) {
  const struct {
    const char* name;
    std::string content;
    bool may;
  } cases[] = {
      {"00433", kLine, true},
      {"433", kLine, true},  // unpacked
      {"copy00433", kLine, false},
      {"00434", kLine, false},
      {"C1995O1.ELM", kLine, false},
      {"00009", "not an ELM line\r\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MayPrune(c.name, c.content), c.may) << c.name;
}

// Every character of a packed or an unpacked designation has its place in a key, the
// name comes back whole from it, and keys of names up to 10 characters sort as the names
// do byte by byte. The faults guarded: a character dropped or taken for another (the case
// of a letter, '-' of a survey, '~', '_' of the extended form), a short name sorted after
// a longer one, a long unpacked name that meets a short one's key.
TEST(Output, NameKeysHoldDesignationsAndSortAsTheirNames) {
  const std::vector<std::string> sorted = {
      "-",       "0",       "00001", "0000199999", "00433",      "1",       "2040P-L",
      "A0001",   "K07TF8A", "K07Tf8A", "PLS2040",  "Z",          "_",       "_QC0000",
      "_QC0aEM", "a0001",   "zzzzzzzzzz", "~",     "~0000",      "~~~~~~~~~~"};
  for (std::size_t k = 0; k < sorted.size(); ++k) {
    const std::optional<std::uint64_t> key = NameKey(sorted[k]);
    ASSERT_TRUE(key) << sorted[k];
    EXPECT_EQ(NameOfKey(*key), sorted[k]);
    if (k > 0) {
      EXPECT_LT(*NameKey(sorted[k - 1]), *key) << sorted[k - 1] << " " << sorted[k];
    }
  }
  // The unpacked names of 11 and 12 characters, digits and capitals: keys of their own.
  std::vector<std::uint64_t> keys;
  for (const std::string long_name : {"2026CZ61900", "2026CL591673", "ZZZZZZZZZZZZ",
                                      "00000000000", "2010HJ92809"}) {
    const std::optional<std::uint64_t> key = NameKey(long_name);
    ASSERT_TRUE(key) << long_name;
    EXPECT_EQ(NameOfKey(*key), long_name);
    EXPECT_GT(*key, *NameKey("~~~~~~~~~~")) << long_name;
    keys.push_back(*key);
  }
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end());
  // No designation's file name: never a key.
  for (const std::string_view name :
       {"", "1234567890123", "2026cl591673", "2026CL59167_", "C1995O1.ELM", ".kelvane-lock",
        "2007 TF8", "C/1995O1", "a.b", "\xc3\xa9"}) {
    EXPECT_FALSE(NameKey(name)) << name;
  }
}

// Names are held exactly as written, once each: a name differing in letter case only is
// another name, a name met twice is one object (written when either set was), and what
// the listing has beyond them is left out, in its order. The faults guarded: the sets of
// a database read with a repeated part counted as objects, a name whose second set failed
// taken for one without a file.
TEST(Output, WrittenNamesHoldEveryNameExactly) {
  using Met = WrittenNames::Met;
  WrittenNames names;
  for (int n = 99999; n >= 0; --n) names.Add(std::to_string(n), true);  // not in key order
  names.Add("A0001", false);
  names.Add("K07Tf8A", true);
  names.Add("A0001", true);          // twice: written the second time
  names.Add("K07Tf8A", false);       // twice: failed the second time
  names.Add("K19A01B", false);       // skipped
  names.Add("1234567890123", true);  // longer than any designation: not held
  names.Sort();
  EXPECT_EQ(names.Count(), 100003u);
  const std::pair<const char*, Met> found[] = {
      {"0", Met::kWritten},         {"99999", Met::kWritten},  {"A0001", Met::kWritten},
      {"K07Tf8A", Met::kWritten},   {"K19A01B", Met::kNotWritten},
      {"100000", Met::kNot},        {"a0001", Met::kNot},      {"K07TF8A", Met::kNot},
      {"1234567890123", Met::kNot},   {"", Met::kNot},
  };
  for (const auto& [name, met] : found) EXPECT_EQ(names.Find(name), met) << name;

  std::vector<std::uint64_t> listed;
  for (const char* name : {"0", "100000", "A0001", "K07TF8A", "K07Tf8A", "K19A01B", "a0001"}) {
    listed.push_back(*NameKey(name));
  }
  std::sort(listed.begin(), listed.end());
  std::vector<std::string> left;
  for (std::uint64_t key : names.LeftOut(listed)) left.push_back(NameOfKey(key));
  EXPECT_EQ(left, (std::vector<std::string>{"100000", "K07TF8A", "a0001"}));
}

}  // namespace
}  // namespace kelvane
