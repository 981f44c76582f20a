// Names that differ in letter case only: the run tells every file lost to another name,
// also where the file system gives each name its own identity (exFAT through FUSE), and
// cries no loss where the directory keeps both, whatever stands at the probe's names.

#include <gtest/gtest.h>

#include <filesystem>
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
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// Ceres under A0001 and a0001, A0002 and a0002, ... A0005 and a0005: five objects to lose
// where the directory ignores letter case.
[[maybe_unused]] std::string FiveCasePairs() {
  const std::string database = ReadFileBytes(kMpcorb);
  const std::string ceres = database.substr(database.find("00001"), 202);
  std::string pairs;
  for (const char* number : {"0001", "0002", "0003", "0004", "0005"}) {
    pairs += testkit::DesignatedAs(ceres, std::string("A") + number) +
             testkit::DesignatedAs(ceres, std::string("a") + number);
  }
  return pairs;
}

// A directory stands at the probe's fixed name and a link at that name in the other
// case, as a user may plant them: the probe, a name of its own with a random part, is
// made all the same and answers alone. The faults guarded: a probe that could not be made
// taken for a directory where letter case counts (under Wine a0001 replaced A0001
// silently, status 0), and a planted link that the probe followed making a directory
// where case counts report false losses.
TEST(Driver, CaseCollisionsReportedWhateverStandsAtTheProbesNames) {
  bool ignores_case = false;
  {
    ScopedTempDir clean;
    ignores_case = clean.IgnoresLetterCase();
  }
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "a link at the other case's name" : "a directory at the probe's name");
    ScopedTempDir dir;
    const std::string database = ReadFileBytes(kMpcorb);
    const std::string ceres = database.substr(database.find("00001"), 202);
    auto line = [&](const std::string& packed) { return testkit::DesignatedAs(ceres, packed); };
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), line("A0001") + line("a0001") + line("00433"));
    if (link) {
      std::error_code no_link;  // Windows makes none without privilege
      fs::create_symlink(".kelvane-case-probe", dir.PathOf(".KELVANE-CASE-PROBE"), no_link);
      if (no_link) continue;
    } else {
      fs::create_directory(dir.PathOf(".kelvane-case-probe"));
    }
    RunResult run = RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path());
    if (ignores_case) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(testkit::MaskedTimes(run.err),
                "kelvane: MPCORB.DAT: lost 1 object, as the directory ignores letter case: A0001 "
                "replaced by a0001; --names unpacked keeps every object\n" +
                    testkit::Summary("MPCORB.DAT", {.created = 2, .failed = 1}));
    } else {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");  // -q: nothing to say of a run that went well
      EXPECT_TRUE(fs::exists(dir.PathOf("a0001")) && fs::exists(dir.PathOf("A0001")));
    }
    EXPECT_TRUE(fs::exists(fs::symlink_status(
        dir.PathOf(link ? ".KELVANE-CASE-PROBE" : ".kelvane-case-probe"))));
  }
}

// Five case pairs of the database into a directory that folds letter case and gives each
// spelling of a name its own identity, as exfat-fuse does: a library preloaded into
// kelvane makes the system's calls on names behave so, where no such file system can be
// mounted (the machines of CI). The fault guarded: the probe compared identities, took
// the directory for one where letter case counts, and five objects were lost silently.
TEST(Driver, CaseIgnoredWithAnIdentityForEachNameTellsEveryLoss) {
#ifdef _WIN32
  GTEST_SKIP() << "a library preloaded into the program";
#else
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), FiveCasePairs());
  fs::create_directory(dir.PathOf("out"));
  const RunResult run = testkit::RunCommand(
      {"env", "LD_PRELOAD=" KELVANE_FOLD_CASE, "ASAN_OPTIONS=verify_asan_link_order=0",
       KELVANE_EXE, "-q", "-o", "out", "MPCORB.DAT"},
      std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: MPCORB.DAT: lost 5 objects, as the directory ignores letter case: A0001 "
            "replaced by a0001, A0002 by a0002, A0003 by a0003 and 2 more; --names unpacked "
            "keeps every object\n" +
                testkit::Summary("MPCORB.DAT", {.created = 5, .failed = 5}));
#endif
}

// A real exFAT file system through FUSE (exfat-fuse on a loop device of an image made by
// mkfs.exfat), which ignores letter case but gives each name an inode of its own: five
// case pairs lose five objects, and the run says so, status 1. Runs as root where FUSE
// works; skipped with the reason elsewhere. The fault guarded: the probe compared
// identities, took the directory for one where letter case counts, and 5 of 10 objects
// were lost silently with status 0 (999 of 1,998 on a larger database).
TEST(Driver, ExfatThroughFuseTellsEveryLoss) {
#ifdef _WIN32
  GTEST_SKIP() << "exFAT through FUSE is a Linux test";
#else
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), FiveCasePairs());
  const RunResult mounted = testkit::RunShell(
      dir.path(),
      "[ \"$(id -u)\" = 0 ] || { echo 'needs root to mount'; exit 1; }; "
      "for tool in mkfs.exfat mount.exfat-fuse losetup; do command -v $tool > /dev/null || "
      "{ echo \"needs $tool (packages exfatprogs, exfat-fuse)\"; exit 1; }; done; "
      "[ -c /dev/fuse ] || { echo 'needs /dev/fuse'; exit 1; }; "
      "truncate -s 16M exfat.img && mkfs.exfat exfat.img > /dev/null 2>&1 && mkdir stick && "
      "loop=$(losetup -f --show exfat.img 2>&1) && echo \"$loop\" > loop && "
      "mount.exfat-fuse \"$loop\" stick > mount.txt 2>&1 || "
      "{ echo \"FUSE does not mount here: $(tail -1 mount.txt)\"; "
      "[ -f loop ] && losetup -d \"$(cat loop)\"; exit 1; }");
  if (mounted.status != 0) GTEST_SKIP() << mounted.out;
  const RunResult run = RunKelvane({"-q", "-o", "stick", "MPCORB.DAT"}, std::nullopt, dir.path());
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.PathOf("stick"))) {
    if (entry.path().filename() != ".kelvane-lock") files.push_back(entry.path().filename());
  }
  testkit::RunShell(dir.path(), "umount stick; losetup -d \"$(cat loop)\"");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: MPCORB.DAT: lost 5 objects, as the directory ignores letter case: A0001 "
            "replaced by a0001, A0002 by a0002, A0003 by a0003 and 2 more; --names unpacked "
            "keeps every object\n" +
                testkit::Summary("MPCORB.DAT", {.created = 5, .failed = 5}));
  EXPECT_EQ(files.size(), 5u);
#endif
}

}  // namespace
}  // namespace kelvane
