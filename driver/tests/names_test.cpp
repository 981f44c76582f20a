// --names unpacked through the real program: the database's files named by the unpacked
// designation, the ELM lines unchanged, and every object kept where letter case is ignored.

#include <gtest/gtest.h>

#include <filesystem>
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

std::string Database(const std::vector<std::string>& packed) {
  std::string text;
  for (const std::string& p : packed) text += DesignatedAs(testkit::kCeres, p);
  return text;
}

// Each kind of designation gets its unpacked name, and its file holds the very line that
// the packed run writes. The faults guarded: a name built from the readable columns, an
// ELM line whose designation field follows the file name, a temporary designation lost.
TEST(Driver, UnpackedNamesHoldThePackedRunsLines) {
  const std::vector<std::string> packed = {"00433",   "A0001",   "~0000",  "K07Tf8A",
                                           "K19A01B", "PLS2040", "T1S3138", "UKR0009"};
  const std::vector<std::string> unpacked = {"433",     "100001",  "620000", "2007TA418",
                                             "2019AB1", "2040P-L", "3138T-1", "UKR0009"};
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(packed));
  fs::create_directory(dir.PathOf("packed"));
  fs::create_directory(dir.PathOf("unpacked"));
  ASSERT_EQ(RunKelvane({"-q", "-o", "packed", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  RunResult run = RunKelvane({"-q", "--names", "unpacked", "-o", "unpacked", "MPCORB.DAT"},
                             std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");  // -q: nothing to say of a run that went well
  for (std::size_t k = 0; k < packed.size(); ++k) {
    ASSERT_TRUE(fs::exists(dir.PathOf("unpacked/" + unpacked[k]))) << unpacked[k];
    EXPECT_EQ(ReadFileBytes(dir.PathOf("unpacked/" + unpacked[k])),
              ReadFileBytes(dir.PathOf("packed/" + packed[k])))
        << unpacked[k];
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.PathOf("unpacked")),
                          fs::directory_iterator()),
            static_cast<long>(packed.size()) + 1);  // and the lock file
}

// The four objects whose packed designations differ in letter case only: with unpacked
// names they keep four files, status 0, on every system; with packed names, where the
// directory ignores letter case (Windows, macOS, Wine), the two losses are told in one
// line before the summary, which counts them as failed, status 1. The faults guarded: an
// unpacked name that still shares a file, and a loss told in pieces or not at all.
TEST(Driver, ObjectsThatDifferInLetterCaseOnlyUnderEitherNaming) {
  const std::vector<std::string> packed = {"A0001", "a0001", "K07TF8A", "K07Tf8A"};
  const struct {
    const char* naming;
    std::vector<std::string> files;
  } cases[] = {
      {"unpacked", {"100001", "360001", "2007TA158", "2007TA418"}},
      {"packed", packed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.naming);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(packed));
    const bool ignores_case = dir.IgnoresLetterCase();
    RunResult run = RunKelvane({"-q", std::string("--names=") + c.naming, "MPCORB.DAT"},
                               std::nullopt, dir.path());
    if (ignores_case && c.naming == std::string("packed")) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(testkit::MaskedTimes(run.err),
                "kelvane: MPCORB.DAT: lost 2 objects, as the directory ignores letter case: "
                "A0001 replaced by a0001, K07TF8A by K07Tf8A; --names unpacked keeps every "
                "object\n" +
                    testkit::Summary("MPCORB.DAT", {.created = 2, .failed = 2}));
      continue;
    }
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");  // -q: nothing to say of a run that went well
    for (std::size_t k = 0; k < packed.size(); ++k) {  // each file its own object's line
      EXPECT_EQ(ReadFileBytes(dir.PathOf(c.files[k])).substr(10, 10),
                std::string(10 - packed[k].size(), ' ') + packed[k])
          << c.files[k];
    }
  }
}

// A naming other than packed or unpacked is refused before anything is written.
TEST(Driver, UnknownNamingRefused) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database({"00433"}));
  RunResult run = RunKelvane({"--names", "long", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "kelvane: --names: unknown naming \"long\": it is packed or unpacked; kelvane --help "
            "lists the options\n");
  EXPECT_FALSE(fs::exists(dir.PathOf("00433")));
}

}  // namespace
}  // namespace kelvane
