// Write through the run's ELM directory, as a reader writes: what the disk makes of it.

#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#include <filesystem>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "elements/ephem_calc.h"
#include "testkit/sample_record.h"
#include "output/elm_directory.h"
#include "text/console.h"
#include "testkit/captured_console.h"
#include "testkit/native_only.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

using testkit::CapturedConsole;
using testkit::MinorPlanet;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using Status = WriteResult::Status;

const std::string kMinorPlanetLine = testkit::kMinorPlanetElmLine + "\r\n";

// Write into the directory at path, as a reader does.
WriteResult WriteInto(const std::string& path, OrbitType& r, std::string_view name,
                      Console& console) {
  ElmDirectoryOptions options;
  options.path = path;
  const std::unique_ptr<ElmDirectory> directory = ElmDirectory::Open(options, console);
  if (!directory) {
    ADD_FAILURE() << "the directory does not open";
    return {Status::kCannotCreate, WriteResult::Scope::kDirectory, "not opened"};
  }
  return r.Write(name, *directory);
}

TEST(Output, WriteReplacesAnExistingFile) {
  ScopedTempDir dir;
  // An earlier edition's line, longer by its reference text.
  WriteFileBytes(dir.PathOf("12345"),
                 kMinorPlanetLine.substr(0, kMinorPlanetLine.size() - 2) + " and more\r\n");
  OrbitType r = MinorPlanet();
  CapturedConsole console;
  EXPECT_EQ(WriteInto(dir.path(), r, "12345", console).status, Status::kChanged);
  EXPECT_EQ(ReadFileBytes(dir.PathOf("12345")), kMinorPlanetLine);
}

TEST(Output, FileThatCannotBeCreatedLeavesTheRecordAndSaysWhy) {
  struct Case {
    const char* directory;  // made beforehand, when not null
    std::string_view file_name;
    const char* reason;
  } const cases[] = {
      {"2004AB", "2004AB", "it is a directory"},
#ifdef _WIN32  // a separator in the name is refused before the system is asked
      {nullptr, "missing/2004AB", "The filename, directory name, or volume label syntax is incorrect"},
#else
      {nullptr, "missing/2004AB", "No such file or directory"},
#endif
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    if (c.directory) {
      ASSERT_EQ(std::filesystem::create_directory(dir.PathOf(c.directory)), true);
    }
    OrbitType r = MinorPlanet();
    r.Name.assign("2004 AB ");
    r.ShortName.assign("K04A00B");
    CapturedConsole console;
    const WriteResult result = WriteInto(dir.path(), r, c.file_name, console);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.reason, c.reason);
    EXPECT_EQ(console.Out(), "");  // nothing reported: that is the caller's
    EXPECT_EQ(console.Err(), "");
    EXPECT_EQ(r.Name.view(), "2004 AB ");  // the record is left exactly as it was
    EXPECT_EQ(r.ShortName.view(), "K04A00B");
    EXPECT_EQ(dir.Files(), std::vector<std::string>(c.directory ? 1 : 0, "2004AB"));
  }
}

#ifndef _WIN32
// In a child process: writes r to name in dir with the file size limited to limit bytes
// and SIGXFSZ ignored, so the write fails with EFBIG. Exits with 0 when Write says so and
// the file holds what it held before (nothing, when it was new), 1 for another result and
// 2 for a file changed.
[[noreturn]] void WriteUnderFileSizeLimit(const ScopedTempDir& dir, OrbitType r,
                                          const char* name, rlim_t limit) {
  ::signal(SIGXFSZ, SIG_IGN);
  const std::string path = dir.PathOf(name);
  const bool existed = ::access(path.c_str(), F_OK) == 0;
  const std::string before = existed ? ReadFileBytes(path) : "";
  rlimit size_limit{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &size_limit);
  Console console(0, 1, 2);
  const WriteResult result = WriteInto(dir.path(), r, name, console);
  if (result.status != Status::kCannotWrite || result.reason != "File too large") ::_exit(1);
  if (existed) ::_exit(ReadFileBytes(path) == before ? 0 : 2);
  ::_exit(::access(path.c_str(), F_OK) == 0 ? 2 : 0);
}

#endif

TEST(Output, WriteFailureKeepsTheOldFileOrRemovesTheNewOne) {
  KELVANE_POSIX_ONLY("a file-size limit");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  // An earlier edition's line, shorter by its reference text.
  const std::string shorter = kMinorPlanetLine.substr(0, kMinorPlanetLine.size() - 12) + "\r\n";
  for (const std::string& old : {std::string(), shorter}) {
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    if (!old.empty()) WriteFileBytes(dir.PathOf("12345"), old);
    EXPECT_EXIT(WriteUnderFileSizeLimit(dir, MinorPlanet(), "12345", 50),
                ::testing::ExitedWithCode(0), "^$");
  }
#endif
}

TEST(Output, DeviceBehindALinkIsNeverWritten) {
  KELVANE_POSIX_ONLY("/dev/full and symbolic links");
#ifndef _WIN32
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  ScopedTempDir dir;
  ASSERT_EQ(::symlink("/dev/full", dir.PathOf("12345").c_str()), 0);
  OrbitType r = MinorPlanet();
  CapturedConsole console;
  const WriteResult result = WriteInto(dir.path(), r, "12345", console);
  EXPECT_EQ(result.status, Status::kCannotCreate);
  EXPECT_EQ(result.reason, "it is a symbolic link");
  EXPECT_EQ(console.Err(), "");
  struct stat st;
  ASSERT_EQ(::lstat(dir.PathOf("12345").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
}

}  // namespace
}  // namespace kelvane
