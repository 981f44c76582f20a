#include "elements/elm_file.h"

#include <gtest/gtest.h>

#include "text/testing/posix_only.h"
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/input_file.h"
#include "text/testing/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Status = WriteResult::Status;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

// 52 bytes with the CR LF; column 21, the last digit of 004330, is the 0 of a minor planet. The 24
// in kOlder counts its 22 leading characters and the CR LF, so 28 x's bring it to 52 as well.
// kLonger has 61.
const std::string kLine = "(433)          004330 2458516.1106050  1.133338636\r\n";

std::unique_ptr<platform::OutputDirectory> OpenHere() {
  auto opened = platform::OutputDirectory::Open("");
  EXPECT_EQ(opened.status, platform::Status::kOk) << opened.reason;
  return std::move(opened.value);
}

// The old content of 00433 (none when empty), the new line, and what must follow.
struct UpdateCase {
  const char* what;
  // False means no file at all, and old_content is then ignored. An existing empty file is a
  // separate case, though it must also give kCreated.
  bool exists;
  std::string old_content;
  Status status;
};

TEST(elm_file, EveryUpdateLeavesExactlyTheNewLine) {
  const UpdateCase cases[] = {
      {"a new file", false, "", Status::kWritten},
      {"a file left empty by a kill", true, "", Status::kWritten},
      {"an older line of the same length", true, std::string(kLine.size(), 'x'), Status::kWritten},
      {"a shorter old line", true, "(433) old\r\n", Status::kWritten},
      {"a longer old line: no tail may stay", true, kLine + "tail of a longer line\r\n",
       Status::kWritten},
      {"a file of two lines", true, kLine + kLine, Status::kWritten},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    if (c.exists) WriteFileBytes("00433", c.old_content);
    auto out = OpenHere();
    WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
    EXPECT_EQ(result.status, c.status) << result.reason;
    EXPECT_EQ(ReadFileBytes("00433"), kLine);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"00433"}) << "no staging file stays";
  }
}

TEST(elm_file, UnchangedFileIsNotWritten) {
  ScopedTempDir dir;
  WriteFileBytes("00433", kLine);
  fs::last_write_time("00433", fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto old_time = fs::last_write_time("00433");  // as the file system keeps it
  auto out = OpenHere();
  EXPECT_EQ(WriteElmFile(*out, "00433", kLine, nullptr).status, Status::kUnchanged);
  EXPECT_EQ(fs::last_write_time("00433"), old_time);
}

TEST(elm_file, RefusesWhatIsNotARegularFileAndLeavesItAlone) {
  KELVANE_POSIX_ONLY("FIFOs and symbolic links (MinGW makes none)");
#ifndef _WIN32
  ScopedTempDir dir;
  WriteFileBytes("target", "outside\r\n");
  fs::create_symlink("target", "link");
  fs::create_symlink("nowhere", "dangling");
  fs::create_directory("folder");
  std::vector<std::pair<const char*, const char*>> refusals = {
      {"link", "it is a symbolic link"},
      {"dangling", "it is a symbolic link"},
      {"folder", "it is a directory"},
  };
  ASSERT_EQ(::mkfifo("fifo", 0666), 0);
  refusals.push_back({"fifo", "it is not a regular file"});  // and the run is not blocked by it
  auto out = OpenHere();

  for (const auto& [name, reason] : refusals) {
    SCOPED_TRACE(name);
    WriteResult result = WriteElmFile(*out, name, kLine, nullptr);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.scope, platform::Scope::kName);
    EXPECT_EQ(result.reason, reason);
  }
  EXPECT_EQ(ReadFileBytes("target"), "outside\r\n");
  EXPECT_FALSE(fs::exists("nowhere"));
  EXPECT_TRUE(fs::is_symlink("link"));
#endif
}

TEST(elm_file, NeverWritesOverTheInput) {
  KELVANE_POSIX_ONLY("symbolic links (MinGW makes none)");
#ifndef _WIN32
  ScopedTempDir dir;
  WriteFileBytes("MPCORB.DAT", "the database\n");
  fs::create_hard_link("MPCORB.DAT", "00001");
  fs::create_symlink("MPCORB.DAT", "00002");
  auto input = platform::InputFile::Open("MPCORB.DAT");
  ASSERT_EQ(input.status, platform::Status::kOk);
  const platform::FileId id = input.value->Id();
  auto out = OpenHere();
  for (const char* name : {"MPCORB.DAT", "00001", "00002"}) {
    SCOPED_TRACE(name);
    WriteResult result = WriteElmFile(*out, name, kLine, &id);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.reason, "it is the input file");
  }
  EXPECT_EQ(ReadFileBytes("MPCORB.DAT"), "the database\n");
#endif
}

}  // namespace
}  // namespace kelvane
