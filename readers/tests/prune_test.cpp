// The two parts of --prune that the program's own runs reach only in few forms: which
// file contents count as a minor planet's ELM file, and the set of names written.

#include "readers/prune.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "readers/written_names.h"

namespace kelvane {
namespace {

// A real ELM line of the database reader, as the file 00433 holds it.
const std::string kLine =
    "(4)            004330 2458247.9299609  2.152938532 0.0885158 0.12464967 2.63326272 "
    "1.81181024    1503.0 2000.0 2459000.50000 From 6964 Observations, 1821-2020\r\n";

// Only a file holding exactly one minor-planet ELM line gives a designation. The faults
// guarded: a comet's file, a file with a second line or no CR LF, taken for one.
TEST(Readers, MinorPlanetOfElmFileTakesOneMinorPlanetLineOnly) {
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

// Names are held exactly as written, through the table's growth: a name differing in
// letter case only is another name.
TEST(Readers, WrittenNamesHoldEveryNameExactly) {
  WrittenNames names;
  for (int n = 0; n < 100000; ++n) names.Add(std::to_string(n));
  names.Add("A0001");
  names.Add("K07Tf8A");
  names.Add("12345678901");  // longer than any designation: not held
  EXPECT_TRUE(names.Has("0") && names.Has("99999") && names.Has("A0001") && names.Has("K07Tf8A"));
  EXPECT_FALSE(names.Has("100000") || names.Has("a0001") || names.Has("K07TF8A"));
  EXPECT_FALSE(names.Has("12345678901") || names.Has(""));
}

}  // namespace
}  // namespace kelvane
