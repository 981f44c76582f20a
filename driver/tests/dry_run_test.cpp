// --dry-run through the real program: nothing in the directory is created, changed or
// removed, and the run tells what the same run without it then does.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::DesignatedAs;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// Everything of a directory a run could change: each entry's name and kind, and each
// file's bytes and time.
std::map<std::string, std::string> StateOf(const std::string& dir) {
  std::map<std::string, std::string> state;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) {
      state[name] = "(not a file)";
      continue;
    }
    state[name] = ReadFileBytes(entry.path().string()) + " at " +
                  std::to_string(fs::last_write_time(entry.path()).time_since_epoch().count());
  }
  return state;
}

// The time of every file in dir set an hour back, so that any write shows in StateOf.
void BackdateFiles(const std::string& dir) {
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file()) fs::last_write_time(entry.path(), past);
  }
}

// The lines of a dry run's standard error as the same run without --dry-run gives them.
std::string AsRealRun(std::string err) {
  for (const auto& [would, did] : std::vector<std::pair<std::string, std::string>>{
           {": would be new\n", ": new\n"},
           {": would change\n", ": changed\n"},
           {": would be pruned\n", ": pruned\n"},
           {" sets: would be ", " sets: "},
           {" to prune in ", " pruned in "}}) {
    for (std::size_t at = err.find(would); at != std::string::npos; at = err.find(would, at)) {
      err.replace(at, would.size(), did);
      at += did.size();
    }
  }
  return err;
}

// A new edition over the files of the last one: one object gone (00002), one changed
// (00003, its line from another object), one new (K24C03E), and a directory planted at
// the name of another (00005); besides, the lock file of the last run, and a staging file
// and a letter-case probe as a killed run leaves them. The dry run with -v --prune leaves
// every name, and every file's bytes and time (the lock file's too), as they were; it
// tells the counts, the failure and the status that the real run then gives, and names
// the same files. The faults guarded: a dry run that converts and rewrites files (it held
// back only the prune), that makes or touches the lock file, makes the probe or clears
// the staging file.
TEST(Driver, DryRunChangesNothingAndTellsWhatTheRunThenDoes) {
  ScopedTempDir dir;
  const std::string first = ReadFileBytes(kTwelve);
  for (const char* sub : {"first", "next", "out"}) fs::create_directory(dir.PathOf(sub));
  WriteFileBytes(dir.PathOf("first/MPCORB.DAT"), first);
  ASSERT_EQ(RunKelvane({"-q", "-o", "out", "first/MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  ASSERT_TRUE(fs::exists(dir.PathOf("out/.kelvane-lock")));

  std::string edition = first;
  const auto line_of = [&](const std::string& packed) {
    const std::size_t at = edition.find("\n" + packed + " ") + 1;
    return std::pair(at, edition.find('\n', at) + 1 - at);
  };
  const auto [at2, length2] = line_of("00002");
  edition.erase(at2, length2);
  const auto [at3, length3] = line_of("00003");
  edition.replace(at3, length3, DesignatedAs(testkit::kVesta, "00003"));
  edition += DesignatedAs(testkit::kCeres, "K24C03E");
  WriteFileBytes(dir.PathOf("next/MPCORB.DAT"), edition);
  fs::remove(dir.PathOf("out/00005"));
  fs::create_directory(dir.PathOf("out/00005"));
  WriteFileBytes(dir.PathOf("out/.kelvane-staging"), "left by a killed run");
  WriteFileBytes(dir.PathOf("out/.kelvane-case-probe"), "");
  BackdateFiles(dir.PathOf("out"));
  const std::map<std::string, std::string> before = StateOf(dir.PathOf("out"));

  const RunResult dry =
      RunKelvane({"-v", "--dry-run", "--prune", "--max-prune", "1", "-o", "out",
                  "next/MPCORB.DAT"}, std::nullopt,
                 dir.path());
  EXPECT_EQ(StateOf(dir.PathOf("out")), before) << "the dry run changed the directory";
  const std::string summary = testkit::Summary(
      "next/MPCORB.DAT",
      {.created = 1, .changed = 1, .unchanged = 9, .failed = 1, .pruned = 1, .dry_run = true});
  EXPECT_EQ(testkit::MaskedTimes(dry.err),
            "kelvane: out/00003: would change\n"
            "kelvane: out/00005: can not create the ELM file: it is a directory\n"
            "kelvane: out/K24C03E: would be new\n"
            "kelvane: out/00002: would be pruned\n" +
                summary);
  EXPECT_EQ(dry.status, 1);

  const RunResult real =
      RunKelvane({"-v", "--prune", "--max-prune", "1", "-o", "out", "next/MPCORB.DAT"},
                 std::nullopt, dir.path());
  EXPECT_EQ(real.status, dry.status);
  EXPECT_EQ(testkit::MaskedTimes(real.err), AsRealRun(testkit::MaskedTimes(dry.err)));
  EXPECT_EQ(real.out, dry.out);
}

// A dry run needs nothing of the directory but reading: into one that holds nothing yet
// it leaves it empty (no lock file, no probe), and into one that may not be written (a
// read-only copy of the files) it tells the run all the same. The fault guarded: the lock
// file and the probe were made before the first file, so a dry run changed an empty
// directory and could not look at a read-only one.
TEST(Driver, DryRunNeedsOnlyToReadTheDirectory) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  fs::create_directory(dir.PathOf("empty"));
  const RunResult fresh =
      RunKelvane({"-q", "--dry-run", "-o", "empty", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(fresh.status, 0);
  EXPECT_EQ(testkit::MaskedTimes(fresh.err),
            testkit::Summary("MPCORB.DAT", {.created = 12, .dry_run = true}));
  EXPECT_TRUE(fs::is_empty(dir.PathOf("empty")));

#ifdef _WIN32
  GTEST_SKIP() << "a read-only directory by POSIX permissions";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "as root every directory may be written";
#endif
  fs::create_directory(dir.PathOf("kept"));
  ASSERT_EQ(RunKelvane({"-q", "-o", "kept", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  fs::remove(dir.PathOf("kept/00004"));
  fs::permissions(dir.PathOf("kept"), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write,
                  fs::perm_options::remove);
  const RunResult read_only =
      RunKelvane({"-q", "--dry-run", "-o", "kept", "MPCORB.DAT"}, std::nullopt, dir.path());
  fs::permissions(dir.PathOf("kept"), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(read_only.status, 0) << read_only.err;
  EXPECT_EQ(testkit::MaskedTimes(read_only.err),
            testkit::Summary("MPCORB.DAT", {.created = 1, .unchanged = 11, .dry_run = true}));
}

}  // namespace
}  // namespace kelvane
