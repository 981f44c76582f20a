// * and ? on the Windows command line, through the real program as cmd starts it: cmd
// hands the pattern over as typed, so kelvane.exe expands its unquoted inputs itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunCommandLine;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// Two editions of a small database and a file that is none, in dir: "*.DAT" must give
// both editions, sorted by name ignoring case, and never the other file.
void WriteTwoEditionsAndANote(const ScopedTempDir& dir) {
  const std::string database = ReadFileBytes(kMpcorb);
  const std::size_t ceres = database.find("00001 ");
  const std::size_t pallas = database.find("00002 ");
  ASSERT_NE(ceres, std::string::npos);
  ASSERT_NE(pallas, std::string::npos);
  WriteFileBytes(dir.PathOf("b.DAT"),
                 database.substr(ceres, database.find('\n', ceres) + 1 - ceres));
  WriteFileBytes(dir.PathOf("A.dat"),
                 database.substr(pallas, database.find('\n', pallas) + 1 - pallas));
  WriteFileBytes(dir.PathOf("notes.txt"), "not a database\n");
}

// kelvane.exe started in dir with the command line "kelvane.exe <arguments>", as cmd
// passes it: patterns unexpanded, quotes kept.
RunResult RunIn(const ScopedTempDir& dir, const std::string& arguments) {
  return RunCommandLine(KELVANE_EXE, "kelvane.exe " + arguments, std::nullopt, dir.path());
}

// The fault guarded: cmd passes *.DAT on unexpanded, and kelvane.exe looked for a file
// named "*.DAT".
TEST(Driver, UnquotedPatternConvertsEveryMatch) {
  ScopedTempDir dir;
  WriteTwoEditionsAndANote(dir);
  const RunResult run = RunIn(dir, "--format database *.DAT");  // the summaries name the inputs
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            testkit::Summary("A.dat", {.created = 1}) + testkit::Summary("b.DAT", {.created = 1}));
  EXPECT_TRUE(fs::exists(dir.PathOf("00001")) && fs::exists(dir.PathOf("00002")));
}

// A quoted pattern is a name as typed, as in every Windows program that expands.
TEST(Driver, QuotedPatternTakenAsTyped) {
  ScopedTempDir dir;
  WriteTwoEditionsAndANote(dir);
  const RunResult run = RunIn(dir, "--format database -q \"*.DAT\"");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.out, "");  // quiet: standard error tells it
  EXPECT_TRUE(run.err.starts_with("kelvane: *.DAT: can not open: ")) << run.err;
  EXPECT_FALSE(fs::exists(dir.PathOf("00001")) || fs::exists(dir.PathOf("00002")));
}

// The fault guarded: a pattern that matched nothing was reported in the system's words
// for a name it cannot hold ("The filename, directory name, or volume label syntax is
// incorrect").
TEST(Driver, PatternThatMatchesNothingSaysSo) {
  ScopedTempDir dir;
  WriteTwoEditionsAndANote(dir);
  fs::create_directory(dir.PathOf("samples"));
  const RunResult run = RunIn(dir, "--format database -q samples\\*.gz");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: samples\\*.gz: can not open: no file matches samples\\*.gz\n");
}

// Files named like options, matched by "*", are inputs: an empty file "--prune" beside
// the database made "kelvane.exe *" a pruning run, "--names=unpacked" renamed its files,
// "-q" silenced it. Each is now an input without element sets, named as a path.
TEST(Driver, MatchedNamesAreInputsNeverOptions) {
  ScopedTempDir dir;
  WriteTwoEditionsAndANote(dir);
  fs::remove(dir.PathOf("A.dat"));
  fs::remove(dir.PathOf("notes.txt"));
  for (const char* name : {"--prune", "--names=unpacked", "--only=1", "-q"}) {
    WriteFileBytes(dir.PathOf(name), "");
  }
  const RunResult run = RunIn(dir, "--format database *");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find(" Reading data for (1)... "), std::string::npos) << run.out;
  for (const char* name : {"--names=unpacked", "--only=1", "--prune", "-q"}) {
    EXPECT_NE(run.err.find(std::string("kelvane: .\\") + name +
                           ": no element sets found; it is empty\n"),
              std::string::npos)
        << run.err;
  }
  EXPECT_EQ(run.err.find("pruned"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir.PathOf("00001")));
  EXPECT_FALSE(fs::exists(dir.PathOf("1")));
}

}  // namespace
}  // namespace kelvane
