/*
 * Checks the way from a filled OrbitType to its ELM line, as text, as a file and on the console.
 * Line formats a record directly to test the columns, while WriteInto opens a directory and calls
 * Write, which also tidies the names in the record. Expected variants are put together from pieces
 * of the constant lines, cut by column. On failure the record and any old file must stay as they
 * were, and the trouble is reported in the WriteResult, not printed.
 */
#include <gtest/gtest.h>

#include "text/testing/posix_only.h"
#include <filesystem>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "elements/tests/sample_record.h"
#include "text/console.h"
#include "text/testing/captured_console.h"
#include "text/testing/scoped_temp_dir.h"
#include "text/testing/native_only.h"

namespace kelvane {
namespace {

using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using testkit::CapturedConsole;
using testkit::MinorPlanet;
using Status = WriteResult::Status;

// The ELM line of MinorPlanet(), without its CR LF.
const std::string kMinorPlanetLine =
    "(12345)        123450 2453358.1234568  1.987654321 0.1234568 0.21816616 5.24035108 "
    "1.31117860    1513.9 2000.0 2453600.50000 From 1234 Observations, 1990-2004";

// A comet block without an epoch and without a reference line.
OrbitType Comet() {
  OrbitType r;
  r.Name.assign("C/2099A1");
  r.ShortName.assign("2099 A1");
  r.Comet = true;
  // The epoch field takes the same value as Tp, so 2488070.4321 stands twice in kCometLine, with 7
  // and with 5 decimals.
  r.Tp = r.JDEpoch = 2488070.4321;
  r.q = 0.5;
  r.e = 0.9995;
  r.i = 1.7453292519943295;
  r.w = 3.490658503988659;
  r.o = 0.17453292519943295;
  // m0 and kmag share one field: 10.0 times 10000 plus 5.5 gives the 100005.5 in kCometLine.
  r.m0 = 5.5f;
  r.kmag = 10.0f;
  r.T0 = 2000.0f;
  return r;
}
// Columns 1-10 hold the name, left-aligned, 11-20 the short name, right-aligned, and 21 a 1 for a
// comet or a 0 otherwise, hence the second 1 after "2099 A1". The final blank stands before the
// reference, which is empty here.
const std::string kCometLine =
    "C/2099A1     2099 A11 2488070.4321000  0.500000000 0.9995000 1.74532925 3.49065850 "
    "0.17453293  100005.5 2000.0 2488070.43210 ";

// Write into the directory at path, as a reader does.
WriteResult WriteInto(const std::string& path, OrbitType& r, std::string_view name,
                      Console& console) {
  auto opened = platform::OutputDirectory::Open(path);
  if (!opened.ok()) ADD_FAILURE() << opened.reason;
  return r.Write(name, {*opened.value, nullptr, console});
}

std::string Line(const OrbitType& r) {
  char out[kMaxElmLine];
  // FormatElmLine returns the length with the CR LF included. Its record is const here: it pads
  // the text, while Write tidies the names themselves.
  return std::string(out, FormatElmLine(r, out));
}

TEST(Elements, WritesTheElmFileAndTidiesTheNames) {
  OrbitType provisional = MinorPlanet();
  provisional.Name.assign("2004 AB ");  // the database reader leaves a blank at the end
  provisional.ShortName.assign("K04A00B");
  struct Case {
    OrbitType record;
    std::string line;
    const char* name_after;
    const char* short_name_after;
  } const cases[] = {
      {MinorPlanet(), kMinorPlanetLine, "(12345)", "     12345"},
      {Comet(), kCometLine, "C/2099A1", "   2099 A1"},
      {provisional, "2004 AB      K04A00B0" + kMinorPlanetLine.substr(21), "2004 AB", "   K04A00B"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    OrbitType r = c.record;
    CapturedConsole console;
    const WriteResult result = WriteInto(dir.path(), r, "OUT.ELM", console);
    EXPECT_EQ(result.status, Status::kCreated);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(ReadFileBytes(dir.PathOf("OUT.ELM")), c.line + "\r\n");
    EXPECT_EQ(r.Name.view(), c.name_after);
    EXPECT_EQ(r.ShortName.view(), c.short_name_after);
    EXPECT_EQ(console.Out(), "");
    EXPECT_EQ(console.Err(), "");
  }
  // The fixed fields end at column 124 and a blank follows, which makes 125; the 33 characters of
  // the reference bring the other line to 158.
  EXPECT_EQ(kMinorPlanetLine.size(), 158u);
  EXPECT_EQ(kCometLine.size(), 125u);
}

// Two names of ten characters fill columns 1-20 without a blank, so the line can be split by
// column but not at blanks. Empty names still take up their 20 columns.
TEST(Elements, NameColumnsHaveNoSeparator) {
  struct Case {
    const char* name;
    const char* short_name;
    bool comet;
    std::string first_columns;  // 1 to 21
  } const cases[] = {
      {"P/2099XN12", "2099XN12AB", true, "P/2099XN122099XN12AB1"},
      {"", "", false, std::string(20, ' ') + "0"},
  };
  for (const Case& c : cases) {
    OrbitType r = MinorPlanet();
    r.Name.assign(c.name);
    r.ShortName.assign(c.short_name);
    r.Comet = c.comet;
    EXPECT_EQ(Line(r), c.first_columns + kMinorPlanetLine.substr(21) + "\r\n");
  }
}

TEST(Elements, WideNumberMovesLaterFields) {
  OrbitType wide_q = MinorPlanet();
  // Index 37 is column 38, so the expected line joins columns 1-37, the number and the old columns
  // from 51 on, which move right by one.
  wide_q.q = 1234.5;  // 14 characters in the 13 columns 38-50
  EXPECT_EQ(Line(wide_q), kMinorPlanetLine.substr(0, 37) + "1234.500000000" +
                              kMinorPlanetLine.substr(50) + "\r\n");

  OrbitType full_epoch = MinorPlanet();
  full_epoch.JDEpoch = 12345678.5;  // fills columns 111-124, touching the equinox
  EXPECT_EQ(Line(full_epoch), kMinorPlanetLine.substr(0, 103) + " 2000.012345678.50000" +
                                  kMinorPlanetLine.substr(124) + "\r\n");

  OrbitType huge = MinorPlanet();
  // From 10^36 on a number takes the scientific form, 26 characters whatever its field. Tp has the
  // 16 columns 22-37, so the rest moves right by 10.
  huge.Tp = -1e36;
  EXPECT_EQ(Line(huge), kMinorPlanetLine.substr(0, 21) + "-1.00000000000000004E+0036" +
                            kMinorPlanetLine.substr(37) + "\r\n");
}

TEST(Elements, EquinoxIsWrittenFromItsSinglePrecisionValue) {
  OrbitType r = MinorPlanet();
  r.T0 = 1999.95f;  // 1999.949951171875; the double 1999.95 would give 2000.0
  EXPECT_EQ(Line(r).substr(103, 7), " 1999.9");
}

TEST(Elements, WriteReplacesAnExistingFile) {
  ScopedTempDir dir;
  // At 324 bytes with a 0 in column 21 this passes for an ELM file, which Write needs before it
  // replaces anything. It is longer than the new 160 bytes, so a tail left behind would show.
  WriteFileBytes(dir.PathOf("12345"), "(12345)        123450 " + std::string(300, 'x') + "\r\n");
  OrbitType r = MinorPlanet();
  CapturedConsole console;
  EXPECT_EQ(WriteInto(dir.path(), r, "12345", console).status, Status::kChanged);
  EXPECT_EQ(ReadFileBytes(dir.PathOf("12345")), kMinorPlanetLine + "\r\n");
}

TEST(Elements, EmptyFileNameWritesToStandardOutputInOrder) {
  ScopedTempDir dir;
  CapturedConsole console;
  console.console().WriteLine(" before");
  OrbitType r = Comet();
  // An empty name selects the console and still counts as kCreated. The line has to share the
  // output of WriteLine, or it could come out of order.
  EXPECT_EQ(WriteInto(dir.path(), r, "", console).status, Status::kCreated);
  console.console().WriteLine(" after");
  EXPECT_EQ(console.Out(), " before\n" + kCometLine + "\r\n after\n");
  EXPECT_EQ(dir.Files(), std::vector<std::string>{});
  EXPECT_EQ(r.Name.view(), "C/2099A1");
  EXPECT_EQ(r.ShortName.view(), "   2099 A1");
}

TEST(Elements, FileThatCannotBeCreatedLeavesTheRecordAndSaysWhy) {
  struct Case {
    const char* directory;  // made beforehand, when not null
    // A view with an explicit length can hold a NUL; taken from a plain C string, the last name
    // would be just "2004".
    std::string_view file_name;
    const char* reason;
  } const cases[] = {
      {"2004AB", "2004AB", "it is a directory"},
#ifdef _WIN32  // a separator in the name is refused before the system is asked
      {nullptr, "missing/2004AB", "The filename, directory name, or volume label syntax is incorrect"},
#else
      {nullptr, "missing/2004AB", "No such file or directory"},
#endif
      {nullptr, std::string_view("2004\0AB", 7), "Invalid argument"},  // as the system would
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    if (c.directory) {
      ASSERT_EQ(std::filesystem::create_directory(dir.PathOf(c.directory)), true);
    }
    OrbitType r = MinorPlanet();
    // Names that Write would tidy on success, so that trimming or padding them before the failure
    // would be noticed below.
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
  // The limit holds for the whole process, and without privileges a lowered hard limit cannot be
  // raised again, hence the child. Were SIGXFSZ not ignored, it would kill the child before Write
  // could report.
  rlimit size_limit{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &size_limit);
  Console console(0, 1, 2);
  const WriteResult result = WriteInto(dir.path(), r, name, console);
  // _exit ends the child without running destructors or exit handlers, so removing the temporary
  // directory is left to the parent.
  if (result.status != Status::kCannotWrite || result.reason != "File too large") ::_exit(1);
  if (existed) ::_exit(ReadFileBytes(path) == before ? 0 : 2);
  ::_exit(::access(path.c_str(), F_OK) == 0 ? 2 : 0);
}

#endif

TEST(Elements, WriteFailureKeepsTheOldFileOrRemovesTheNewOne) {
  KELVANE_POSIX_ONLY("a file-size limit");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  // The new line has 160 bytes and breaks the limit of 50 in both cases, while the old one has 46.
  // The empty string stands for no file at all.
  for (const char* old : {"", "(12345)        123450 an older, shorter line\r\n"}) {
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    if (*old != '\0') WriteFileBytes(dir.PathOf("12345"), old);
    EXPECT_EXIT(WriteUnderFileSizeLimit(dir, MinorPlanet(), "12345", 50),
                ::testing::ExitedWithCode(0), "^$");
  }
#endif
}

TEST(Elements, DeviceBehindALinkIsNeverWritten) {
  KELVANE_POSIX_ONLY("/dev/full and symbolic links");
#ifndef _WIN32
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
  ScopedTempDir dir;
  ASSERT_EQ(::symlink("/dev/full", dir.PathOf("12345").c_str()), 0);
  OrbitType r = MinorPlanet();
  CapturedConsole console;
  const WriteResult result = WriteInto(dir.path(), r, "12345", console);
  // Writes to /dev/full fail, so following the link would end in kCannotWrite; kCannotCreate shows
  // that the link was refused before that.
  EXPECT_EQ(result.status, Status::kCannotCreate);
  EXPECT_EQ(result.reason, "it is a symbolic link");
  EXPECT_EQ(console.Err(), "");
  struct stat st;
  // lstat describes the link itself, where stat would follow it to the device.
  ASSERT_EQ(::lstat(dir.PathOf("12345").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
#endif
}

}  // namespace
}  // namespace kelvane
