// --sync's groups, through the run's ELM directory: nothing reaches a name before its
// group is completed, and a name met again in its group gets the later line.

#include "output/staged_group.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "output/elm_directory.h"
#include "output/own_files.h"
#include "testkit/captured_console.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Status = WriteResult::Status;
using testkit::CapturedConsole;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

// An ELM line of the minor planet packed, with a word of its own as its reference text.
std::string Line(std::string_view packed, std::string_view word) {
  std::string line("(1)       ");
  line.append(10 - packed.size(), ' ').append(packed).append("0");
  line.append(" 2458516.1106050  1.133338636 0.2227357 0.18899420 3.12101993 5.31114635");
  line.append("    1510.9 2000.0 2458600.50000 ");
  return line.append(word).append("\r\n");
}

std::unique_ptr<ElmDirectory> SyncingDirectory(const ScopedTempDir& dir, Console& console) {
  ElmDirectoryOptions options;
  options.path = dir.path();
  options.sync = true;
  return ElmDirectory::Open(options, console);
}

TEST(Output, SyncGroupRenamesItsFilesIntoPlaceOnlyWhenCompleted) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00002"), Line("00002", "old"));
  WriteFileBytes(dir.PathOf("00003"), Line("00003", "same"));
  CapturedConsole console;
  auto directory = SyncingDirectory(dir, console);
  ASSERT_NE(directory, nullptr);
  const struct {
    const char* name;
    std::string line;
    Status status;
  } writes[] = {
      {"00001", Line("00001", "new"), Status::kCreated},
      {"00002", Line("00002", "changed"), Status::kChanged},
      {"00003", Line("00003", "same"), Status::kUnchanged},
      {"00001", Line("00001", "again"), Status::kChanged},  // after the group with the first
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.name);
    EXPECT_EQ(directory->WriteElmFile(w.name, w.line).status, w.status);
  }
  // The group was completed for the name met again, and holds that one's line now.
  EXPECT_EQ(ReadFileBytes(dir.PathOf("00002")), Line("00002", "changed"));
  directory->EndInput();
  EXPECT_TRUE(directory->LateFailures().empty());
  EXPECT_EQ(ReadFileBytes(dir.PathOf("00001")), Line("00001", "again"));
  for (std::size_t k = 0; k < 4; ++k) EXPECT_FALSE(fs::exists(dir.PathOf(StagingName(k)))) << k;
}

// A new name waits in the group: until it is completed, no name leads to its file.
TEST(Output, SyncGroupLeavesNewNamesAbsentUntilCompleted) {
  ScopedTempDir dir;
  CapturedConsole console;
  auto directory = SyncingDirectory(dir, console);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->WriteElmFile("00001", Line("00001", "new")).status, Status::kCreated);
  EXPECT_FALSE(fs::exists(dir.PathOf("00001")));
  EXPECT_TRUE(fs::exists(dir.PathOf(StagingName(0))));
  directory.reset();  // a run that ends early puts its group in place all the same
  EXPECT_EQ(ReadFileBytes(dir.PathOf("00001")), Line("00001", "new"));
  EXPECT_FALSE(fs::exists(dir.PathOf(StagingName(0))));
}

// A file that cannot be put in place when its group is completed is told then: counted
// as written before, it is a late failure, and what stands at its name is untouched.
TEST(Output, SyncGroupTellsAFileThatCouldNotBePutInPlace) {
  ScopedTempDir dir;
  CapturedConsole console;
  auto directory = SyncingDirectory(dir, console);
  ASSERT_NE(directory, nullptr);
  EXPECT_EQ(directory->WriteElmFile("00001", Line("00001", "new")).status, Status::kCreated);
  fs::create_directory(dir.PathOf("00001"));
  fs::create_directory(fs::path(dir.PathOf("00001")) / "inside");  // a rename over it must fail
  directory->EndInput();
  const std::vector<StagedFailure> failed = directory->LateFailures();
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].name, "00001");
  EXPECT_EQ(failed[0].counted, Status::kCreated);
  EXPECT_EQ(failed[0].result.status, Status::kCannotWrite);
  EXPECT_TRUE(fs::is_directory(fs::path(dir.PathOf("00001")) / "inside"));
  EXPECT_FALSE(fs::exists(dir.PathOf(StagingName(0))));
}

// What a killed run leaves: the staging files of the front of a group and of the renames
// in flight just after it (its files are renamed last first, kRenamesInFlight at a time).
// The next run removes them, and stops after kRenamesInFlight absent names in a row.
TEST(Output, StagingFilesOfAKilledGroupAreRemoved) {
  ScopedTempDir dir;
  const std::size_t in_flight = 2 + kRenamesInFlight;       // after a gap of renames done
  const std::size_t beyond = in_flight + kRenamesInFlight + 1;  // no kill leaves this one alone
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, in_flight, beyond}) {
    WriteFileBytes(dir.PathOf(StagingName(k)), "left\r\n");
  }
  CapturedConsole console;
  ElmDirectoryOptions options;
  options.path = dir.path();
  auto directory = ElmDirectory::Open(options, console);
  ASSERT_NE(directory, nullptr);
  directory->BeginInput(nullptr);
  for (std::size_t k : {std::size_t{0}, std::size_t{1}, std::size_t{2}, in_flight}) {
    EXPECT_FALSE(fs::exists(dir.PathOf(StagingName(k)))) << k;
  }
  EXPECT_TRUE(fs::exists(dir.PathOf(StagingName(beyond))));
}

}  // namespace
}  // namespace kelvane
