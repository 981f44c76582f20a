// A failure that concerns one output name costs that ELM file alone: the run reports it and
// writes every other file. Only a failure of the directory ends a run.

#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/native_only.h"
#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunCommand;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kSample = std::string(KELVANE_TESTDATA) + "/../samples/MPCORB.DAT";

// The ELM files in the directory at dir, with their bytes: every file but the input and
// hidden ones (the writer's staging file).
std::map<std::string, std::string> ElmFiles(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != "MPCORB.DAT" && name[0] != '.') files[name] = ReadFileBytes(entry.path().string());
  }
  return files;
}

// The ELM files that the sample gives in an empty directory.
std::map<std::string, std::string> FreshConversion() {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kSample));
  EXPECT_EQ(RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  return ElmFiles(dir.path());
}

// An edited ELM file of the same object as line, one blank longer: the writer then stages
// the new line and renames it over the old file.
std::string LongerEdit(const std::string& line) {
  return line.substr(0, line.size() - 2) + " \r\n";
}

// In a sticky directory, another user's file at 00001 may be written but not renamed over.
// Its old line is longer than the new one, so the writer stages the new line and renames
// it into place, which the system refuses for that name alone. The fault guarded: that
// refusal ended the run before the other 4,997 files (0 of 4,998 written).
TEST(Driver, RenameRefusedForOneNameLeavesTheOthersWritten) {
  KELVANE_POSIX_ONLY("sticky directories and other users' files");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another user";
  if (RunCommand({"sh", "-c", "command -v setpriv"}).status != 0) {
    GTEST_SKIP() << "needs setpriv to run kelvane as a third user";
  }
  std::map<std::string, std::string> expected = FreshConversion();
  const int objects = static_cast<int>(expected.size());

  ScopedTempDir outer;
  const std::string run_dir = outer.PathOf("run");
  fs::create_directory(run_dir);
  ASSERT_EQ(::chmod(run_dir.c_str(), 01777), 0);
  const std::string input = run_dir + "/MPCORB.DAT", planted_file = run_dir + "/00001";
  WriteFileBytes(input, ReadFileBytes(kSample));
  ASSERT_EQ(::chmod(input.c_str(), 0644), 0);
  const std::string planted = LongerEdit(expected["00001"]);
  expected["00001"] = planted;
  WriteFileBytes(planted_file, planted);
  ASSERT_EQ(::chown(planted_file.c_str(), 65534, 65534), 0);  // nobody's
  ASSERT_EQ(::chmod(planted_file.c_str(), 0666), 0);

  // Kelvane as a user that is neither root nor the file's owner.
  RunResult run = RunCommand({"setpriv", "--reuid=4242", "--regid=4242", "--clear-groups",
                              KELVANE_EXE, "-q", "MPCORB.DAT"},
                             std::nullopt, run_dir);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: 00001: can not write the ELM file: Operation not permitted\n" +
                testkit::Summary("MPCORB.DAT", {.created = objects - 1, .failed = 1}));
  EXPECT_TRUE(ElmFiles(run_dir) == expected) << "00001 untouched, every other file written";
  EXPECT_FALSE(fs::exists(run_dir + "/.kelvane-staging"));
#endif
}

// A file system that refuses every rename (a preloaded library fails each as such a file
// system does), on a repeat run over older, longer lines, each of which the writer stages
// and renames into place: the first failure is tried once more within the directory,
// fails alike, and is said once as the directory's; the run stops there. Under --sync the
// renames come when a group of staged files is complete, so the whole first group is
// counted failed, still in one message. The fault guarded: one message per file, 4,998 of
// them for the sample and 1.5 million for today's database.
TEST(Driver, DirectoryThatRefusesEveryRenameIsSaidOnce) {
  KELVANE_POSIX_ONLY("a library preloaded into the program");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  std::map<std::string, std::string> older = FreshConversion();
  for (auto& [name, line] : older) line = LongerEdit(line);
  const struct {
    std::vector<std::string> options;
    int failed;  // the files counted failed when the run stops
  } cases[] = {
      {{}, 1},
      {{"--sync"}, 4096},  // the first group, complete at 4,096 staged files
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "plain" : c.options[0]);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kSample));
    for (const auto& [name, line] : older) WriteFileBytes(dir.PathOf(name), line);
    std::vector<std::string> command = {"env", "LD_PRELOAD=" KELVANE_REFUSE_RENAMES,
                                        "ASAN_OPTIONS=verify_asan_link_order=0", KELVANE_EXE,
                                        "-q"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back("MPCORB.DAT");
    const RunResult run = RunCommand(command, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              "kelvane: 00001: can not write the ELM file: Operation not permitted; the directory "
              "takes no rename, the run stops\n" +
                  testkit::Summary("MPCORB.DAT", {.failed = c.failed}));
    EXPECT_TRUE(ElmFiles(dir.path()) == older) << "every file as it was";
    for (const fs::directory_entry& entry : fs::directory_iterator(dir.path())) {
      EXPECT_EQ(entry.path().filename().string().rfind(".kelvane-staging", 0), std::string::npos)
          << entry.path() << " left behind";
    }
  }
#endif
}

// Another program saves its own file at a name just before Kelvane acts on it (a library
// preloaded into kelvane saves it the first time the name is looked at without following
// links or renamed over): the rename of a shorter line over 00001, the rename of a new
// file into place under --sync, the removal of a stale K19A01B by --prune. Each time the
// other program's file stays, and the run says so. The fault guarded: what was checked
// was replaced or removed by name, after another file had taken the name (3 of 3).
TEST(Driver, FileSavedAtANameMeanwhileIsLeftAlone) {
  KELVANE_POSIX_ONLY("a library preloaded into the program");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  const std::string twelve = ReadFileBytes(KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT");
  const std::string ceres = twelve.substr(twelve.find("00001"), 202);
  struct Case {
    const char* what;
    const char* name;
    std::vector<std::string> options;
    bool older_lines;  // the directory holds longer lines of the twelve beforehand
    std::string said;
  };
  const Case cases[] = {
      {"a shorter line renamed over its file", "00001", {}, true,
       "kelvane: 00001: can not write the ELM file: it changed after it was checked\n"},
      {"a new file renamed into place by --sync", "00001", {"--sync"}, false,
       "kelvane: 00001: can not write the ELM file: it changed after it was checked\n"},
      {"a stale file pruned", "K19A01B", {"--prune", "--max-prune", "all"}, false,
       "kelvane: K19A01B: can not prune: it changed after it was checked\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), testkit::DesignatedAs(ceres, "K19A01B"));
    ASSERT_EQ(RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), twelve);
    if (c.older_lines) {
      ASSERT_EQ(RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
      for (auto& [name, line] : ElmFiles(dir.path())) {
        WriteFileBytes(dir.PathOf(name), LongerEdit(line));
      }
    }
    std::vector<std::string> command = {"env", "LD_PRELOAD=" KELVANE_RACE_AT_NAME,
                                        std::string("KELVANE_RACE_NAME=") + c.name,
                                        "ASAN_OPTIONS=verify_asan_link_order=0", KELVANE_EXE,
                                        "-q"};
    command.insert(command.end(), c.options.begin(), c.options.end());
    command.push_back("MPCORB.DAT");
    const RunResult run = RunCommand(command, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(dir.PathOf(c.name)), "saved by another program\n");
    EXPECT_TRUE(fs::exists(dir.PathOf("00012")));
  }
#endif
}

// Another program (a virus scanner, an indexer) holds 00001 open, sharing reading and
// writing but not deletion, for the whole run: the replacement is tried a few times, then
// reported for that name, and every other file is written.
TEST(Driver, FileHeldOpenByAnotherProgramCostsThatFileOnly) {
#ifndef _WIN32
  GTEST_SKIP() << "a Windows sharing mode";
#else
  std::map<std::string, std::string> expected = FreshConversion();
  const int objects = static_cast<int>(expected.size());
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kSample));
  const std::string planted = LongerEdit(expected["00001"]);
  expected["00001"] = planted;
  WriteFileBytes(dir.PathOf("00001"), planted);
  HANDLE held = CreateFileA(dir.PathOf("00001").c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  RunResult run = RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path());
  CloseHandle(held);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string masked = testkit::MaskedTimes(run.err);
  const std::string summary = testkit::Summary("MPCORB.DAT", {.created = objects - 1, .failed = 1});
  EXPECT_TRUE(masked ==
                  "kelvane: 00001: can not write the ELM file: The process cannot access the file "
                  "because it is being used by another process\n" +
                      summary ||
              masked == "kelvane: 00001: can not write the ELM file: Access is denied\n" + summary)
      << masked;
  EXPECT_TRUE(ElmFiles(dir.path()) == expected) << "00001 untouched, every other file written";
  EXPECT_FALSE(fs::exists(dir.PathOf(".kelvane-staging")));
#endif
}

}  // namespace
}  // namespace kelvane
