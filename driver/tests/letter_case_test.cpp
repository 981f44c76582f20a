// Names that differ in letter case only, where the letter-case probe cannot be made: the
// run still tells a lost file, and cries no loss where the directory keeps both.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// A directory stands at the probe's name, so no probe file can be made there (as in a
// directory made read-only after a first run). The fault guarded: a failed probe was taken
// for a directory where letter case counts, and under Wine a0001 replaced A0001 silently,
// status 0.
TEST(Driver, CaseCollisionsReportedWhenTheProbeCannotBeMade) {
  bool ignores_case = false;
  {
    ScopedTempDir clean;
    ignores_case = clean.IgnoresLetterCase();
  }
  ScopedTempDir dir;
  const std::string database = ReadFileBytes(kMpcorb);
  const std::string ceres = database.substr(database.find("00001"), 202);
  auto line = [&](const std::string& packed) { return testkit::DesignatedAs(ceres, packed); };
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), line("A0001") + line("a0001") + line("00433"));
  fs::create_directory(dir.PathOf(".kelvane-case-probe"));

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
  EXPECT_TRUE(fs::is_directory(dir.PathOf(".kelvane-case-probe")));
}

}  // namespace
}  // namespace kelvane
