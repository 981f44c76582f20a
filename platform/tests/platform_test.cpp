// The system seam on the system the tests run on (Linux, Windows, Wine): input files, the
// output directory, its lock and lock file, and the files in it. Each case sets the scene with
// std::filesystem and checks what the seam reports and does.

#include "platform/input_file.h"
#include "platform/lock_file.h"
#include "platform/output_directory.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#endif
#ifdef __linux__
#include <sys/vfs.h>
#endif

namespace kelvane::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in dir, sorted.
std::vector<std::string> EntriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    names.push_back(Utf8(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The path of this test program, for the lock test's second process.
fs::path g_self;

// A fresh directory under the temporary folder, removed again with all in it.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("kelvane-platform-") + info->name() + "-" +
                                        std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::unique_ptr<OutputDirectory> OpenDir() {
    Result<std::unique_ptr<OutputDirectory>> opened = OutputDirectory::Open(Utf8(dir_));
    EXPECT_EQ(opened.status, Status::kOk) << opened.reason;
    return std::move(opened.value);
  }

  // Makes a symbolic link at name; false, with why set, where the system cannot (Windows
  // without the privilege; Wine, which does not make them).
  bool MakeLink(const fs::path& target, const std::string& name, std::string& why) {
    std::error_code error;
#ifdef _WIN32
    // The C++ library of MinGW-w64 makes no links; the system does, given the privilege
    // or developer mode.
    const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    if (!CreateSymbolicLinkW((dir_ / name).c_str(), target.c_str(), unprivileged) &&
        !CreateSymbolicLinkW((dir_ / name).c_str(), target.c_str(), 0)) {
      why = "cannot make a symbolic link here: " + std::system_category().message(GetLastError());
      return false;
    }
#else
    fs::create_symlink(target, dir_ / name, error);
    if (error) {
      why = "cannot make a symbolic link here: " + error.message();
      return false;
    }
#endif
    if (!fs::is_symlink(fs::symlink_status(dir_ / name, error))) {
      why = "the system reported a symbolic link made, but none is there (Wine)";
      return false;
    }
    return true;
  }

  fs::path dir_;
};

// ---------------------------------------------------------------------------------------
// Input files

TEST_F(PlatformTest, InputFileReadsToItsEndAndRewinds) {
  const std::string bytes = "line one\r\nline two\n\x1A\0end"s;
  WriteBytes(dir_ / "input.txt", bytes);
  Result<std::unique_ptr<InputFile>> opened = InputFile::Open(Utf8(dir_ / "input.txt"));
  ASSERT_EQ(opened.status, Status::kOk) << opened.reason;
  InputFile& file = *opened.value;
  EXPECT_TRUE(file.IsRegular());
  EXPECT_EQ(file.Size(), bytes.size());

  std::string got;
  char block[5];
  Result<std::size_t> read;
  while ((read = file.Read(block, sizeof block)).status == Status::kOk) {
    ASSERT_GE(read.value, 1u);
    ASSERT_LE(read.value, sizeof block);
    got.append(block, read.value);
  }
  EXPECT_EQ(read.status, Status::kEnd);
  EXPECT_EQ(got, bytes);  // binary: CR LF, Ctrl-Z and NUL come through as they are
  EXPECT_EQ(file.Read(block, sizeof block).status, Status::kEnd);

  const Result<> rewound = file.Rewind();
  ASSERT_TRUE(rewound.ok()) << rewound.reason;
  read = file.Read(block, sizeof block);
  ASSERT_EQ(read.status, Status::kOk);
  EXPECT_EQ(std::string(block, read.value), bytes.substr(0, read.value));
}

TEST_F(PlatformTest, InputFileRefusesWhatIsNoReadableFile) {
  fs::create_directory(dir_ / "folder");
  for (const char* name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    Result<std::unique_ptr<InputFile>> opened = InputFile::Open(Utf8(dir_ / name));
    EXPECT_EQ(opened.status, Status::kFailed);
    EXPECT_EQ(opened.value, nullptr);
    EXPECT_FALSE(opened.reason.empty());
  }
}

TEST_F(PlatformTest, NamesBeyondAsciiWork) {
  const fs::path sub = dir_ / fs::path(u8"Bahnhöfe ε");
  fs::create_directory(sub);
  WriteBytes(sub / fs::path(u8"Ørsted.txt"), "x");
  Result<std::unique_ptr<InputFile>> input = InputFile::Open(Utf8(sub / fs::path(u8"Ørsted.txt")));
  EXPECT_EQ(input.status, Status::kOk) << input.reason;

  Result<std::unique_ptr<OutputDirectory>> opened = OutputDirectory::Open(Utf8(sub));
  ASSERT_EQ(opened.status, Status::kOk) << opened.reason;
  auto file = opened.value->CreateNew("Komet-Š");
  ASSERT_TRUE(file.ok()) << file.reason;
  EXPECT_TRUE(file.value->Close().ok());
  EXPECT_TRUE(fs::is_regular_file(sub / fs::path(u8"Komet-Š")));
  EXPECT_TRUE(opened.value->IdOf(reinterpret_cast<const char*>(u8"Ørsted.txt")).ok());
}

// ---------------------------------------------------------------------------------------
// The output directory

TEST_F(PlatformTest, OutputDirectoryOpensOnlyADirectory) {
  WriteBytes(dir_ / "file", "x");
  for (const char* name : {"missing", "file"}) {
    SCOPED_TRACE(name);
    Result<std::unique_ptr<OutputDirectory>> opened = OutputDirectory::Open(Utf8(dir_ / name));
    EXPECT_EQ(opened.status, Status::kFailed);
    EXPECT_EQ(opened.refusal, Refusal::kNone);
    EXPECT_FALSE(opened.reason.empty());
  }
  EXPECT_NE(OpenDir(), nullptr);
}

// Runs this program again to open dir: true when that second process found it locked.
bool LockedForAnotherProcess(const fs::path& dir) {
  std::string command = "\"" + Utf8(fs::absolute(g_self)) + "\" --try-lock \"" + Utf8(dir) + "\"";
#ifdef KELVANE_EMULATOR
  command = KELVANE_EMULATOR " " + command;
#endif
#ifdef _WIN32
  command = "\"" + command + "\"";  // cmd /c takes off the outer quotes
#endif
  return std::system(command.c_str()) == 0;
}

TEST_F(PlatformTest, OutputDirectoryLockKeepsOutASecondRunUntilReleased) {
  WriteBytes(dir_ / ".kelvane-case-probe", "left by a run killed while it probed");
  {
    std::unique_ptr<OutputDirectory> held = OpenDir();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(LockedForAnotherProcess(dir_));
    // The lock belongs to the directory, not to the name it was reached by.
    EXPECT_TRUE(LockedForAnotherProcess(dir_ / "."));
    EXPECT_EQ(HolderOf(ReadBytes(dir_ / kLockFileName).substr(1)).substr(0, 8), "process ");
  }
  EXPECT_FALSE(LockedForAnotherProcess(dir_));
  // The lock file stays, for the next run to lock; the probe has gone with the first lock.
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kLockFileName)});
#ifndef _WIN32
  // Who may not write the lock file may not read it either: a read lock keeps runs out.
  struct stat st;
  ASSERT_EQ(::stat((dir_ / kLockFileName).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, (st.st_mode & 0222) | (st.st_mode & 0222) << 1);
#endif
}

// What the lock file holds, and what a run that finds the lock taken quotes of it: only
// a holder written as Kelvane writes it, never bytes that would reach the terminal raw.
TEST(Platform, LockFileNamesItsHolder) {
  EXPECT_EQ(LockFileText(1234, "orion"), "\n1234 orion\n");
  const struct {
    std::string text;  // from the second byte on
    const char* holder;
  } cases[] = {
      {LockFileText(1234, "orion").substr(1), "process 1234 on host orion"},
      {LockFileText(7, "").substr(1), "process 7"},  // a host that has no name
      {"", ""},                                       // not written yet
      {"1234 orion", ""},                             // cut short
      {"1234 orion\nmore\n", ""},
      {"12a4 orion\n", ""},
      {" orion\n", ""},
      {"1234 ori on\n", ""},
      {"1234 \x1b[2Jorion\n", ""},  // an escape sequence
      {"1234 host\x7f\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(HolderOf(c.text), c.holder);
  }
}

TEST_F(PlatformTest, OpenForWritingOpensWhatStandsThereOrMakesARegularFile) {
  WriteBytes(dir_ / "file", "old line\r\n");
  fs::create_directory(dir_ / "folder");
#ifdef _WIN32
  // A device name is there in every directory; it is no file to write an orbit into.
  const char* const device = "NUL";
#else
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);  // opened without waiting for a reader
  const char* const device = "fifo";
#endif
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  struct Case {
    const char* name;
    Refusal refusal;  // kNone: opened
    bool regular;  // what Examine says of the file opened
    std::uint64_t size;
  } const cases[] = {
      {"file", Refusal::kNone, true, 10},
      {"absent", Refusal::kNone, true, 0},
      {"folder", Refusal::kDirectory, false, 0},
      {device, Refusal::kNone, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto opened = dir->OpenForWriting(c.name);
    EXPECT_EQ(opened.refusal, c.refusal) << opened.reason;
    ASSERT_EQ(opened.ok(), c.refusal == Refusal::kNone) << opened.reason;
    if (!opened.ok()) continue;
    EXPECT_TRUE(!opened.value->Created() || std::string(c.name) == "absent")
        << "only a new file is created";
    const Result<OutputFile::Info> info = opened.value->Examine();
    ASSERT_TRUE(info.ok()) << info.reason;
    EXPECT_EQ(info.value.regular, c.regular);
    if (c.regular) {
      EXPECT_EQ(info.value.size, c.size);
      const Result<FileId> id = dir->IdOf(c.name);
      ASSERT_TRUE(id.ok()) << id.reason;
      EXPECT_EQ(info.value.id, id.value);
    }
  }
  EXPECT_EQ(ReadBytes(dir_ / "file"), "old line\r\n");  // opening changes nothing
  EXPECT_TRUE(fs::is_regular_file(dir_ / "absent"));
  EXPECT_FALSE(dir->CreateNew(device).ok());
}

TEST_F(PlatformTest, LinksAreSeenAndNeverFollowedForWriting) {
  WriteBytes(dir_ / "target", "kept");
  std::string why;
  if (!MakeLink("target", "link", why) || !MakeLink("nowhere", "dangling", why))
    GTEST_SKIP() << why;
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  for (const char* name : {"link", "dangling"}) {
    SCOPED_TRACE(name);
    auto opened = dir->OpenForWriting(name);
    EXPECT_EQ(opened.status, Status::kFailed);
    EXPECT_EQ(opened.refusal, Refusal::kLink);
  }
  EXPECT_FALSE(dir->CreateNew("dangling").ok());
  EXPECT_EQ(ReadBytes(dir_ / "target"), "kept");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

  const Result<FileId> through_link = dir->IdOf("link");
  const Result<FileId> direct = dir->IdOf("target");
  ASSERT_TRUE(through_link.ok() && direct.ok());
  EXPECT_EQ(through_link.value, direct.value);
  EXPECT_FALSE(dir->IdOf("dangling").ok());

  dir->Remove("link");  // the link itself on POSIX systems, refused on Windows
  EXPECT_EQ(ReadBytes(dir_ / "target"), "kept");
}

// ---------------------------------------------------------------------------------------
// Files in the output directory

TEST_F(PlatformTest, CreateNewMakesAnEmptyFileAndRefusesATakenName) {
  WriteBytes(dir_ / "taken", "old");
  fs::create_directory(dir_ / "folder");
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  auto created = dir->CreateNew("00433");
  ASSERT_TRUE(created.ok()) << created.reason;
  OutputFile& file = *created.value;
  EXPECT_TRUE(file.Created());
  const Result<FileId> id = dir->IdOf("00433");
  ASSERT_TRUE(id.ok()) << id.reason;
  const Result<OutputFile::Info> info = file.Examine();
  ASSERT_TRUE(info.ok()) << info.reason;
  EXPECT_TRUE(info.value.regular);
  EXPECT_EQ(info.value.id, id.value);
  Result<> done = file.WriteStart("line\r\n", 6);
  ASSERT_TRUE(done.ok()) << done.reason;
  done = file.Close();
  ASSERT_TRUE(done.ok()) << done.reason;
  EXPECT_EQ(ReadBytes(dir_ / "00433"), "line\r\n");  // binary: no CR added before the LF

  for (const char* name : {"taken", "folder"}) {
    SCOPED_TRACE(name);
    auto refused = dir->CreateNew(name);
    EXPECT_EQ(refused.status, Status::kFailed);
    EXPECT_EQ(refused.scope, Scope::kName);
    EXPECT_FALSE(refused.reason.empty());
  }
  EXPECT_EQ(ReadBytes(dir_ / "taken"), "old");
}

TEST_F(PlatformTest, AnOpenFileIsRewrittenInPlace) {
  WriteBytes(dir_ / "elm", "a longer old line\r\n");
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  auto opened = dir->OpenForWriting("elm");
  ASSERT_TRUE(opened.ok()) << opened.reason;
  OutputFile& file = *opened.value;
  EXPECT_FALSE(file.Created());

  char start[64];
  EXPECT_EQ(file.ReadStart(start, 5).value, 5u);  // as much as asked: the file may hold more
  const Result<std::size_t> read = file.ReadStart(start, sizeof start);
  ASSERT_TRUE(read.ok()) << read.reason;
  EXPECT_EQ(std::string(start, read.value), "a longer old line\r\n");

  Result<> done = file.WriteStart("new\r\n", 5);
  if (done.ok()) done = file.Truncate(5);
  ASSERT_TRUE(done.ok()) << done.reason;
  EXPECT_EQ(file.ReadStart(start, sizeof start).value, 5u);
  done = file.Close();
  ASSERT_TRUE(done.ok()) << done.reason;
  EXPECT_EQ(ReadBytes(dir_ / "elm"), "new\r\n");
}

TEST_F(PlatformTest, ReplacePutsOneFileOverAnother) {
  WriteBytes(dir_ / "new", "new line");
  WriteBytes(dir_ / "old", "old line");
  WriteBytes(dir_ / "second", "second");
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  Result<> replaced = dir->Replace("new", "old");
  ASSERT_TRUE(replaced.ok()) << replaced.reason;
  EXPECT_EQ(ReadBytes(dir_ / "old"), "new line");
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  replaced = dir->Replace("second", "fresh");  // onto a free name too
  ASSERT_TRUE(replaced.ok()) << replaced.reason;
  EXPECT_EQ(ReadBytes(dir_ / "fresh"), "second");
  replaced = dir->Replace("absent", "old");
  EXPECT_EQ(replaced.status, Status::kFailed);
  EXPECT_FALSE(replaced.reason.empty());
  EXPECT_EQ(ReadBytes(dir_ / "old"), "new line");
}

TEST_F(PlatformTest, RemoveTakesOnlyARegularFile) {
  WriteBytes(dir_ / "file", "x");
  fs::create_directory(dir_ / "folder");
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  EXPECT_TRUE(dir->Remove("file").ok());
  EXPECT_FALSE(fs::exists(dir_ / "file"));
  EXPECT_FALSE(dir->Remove("file").ok());
  EXPECT_FALSE(dir->Remove("folder").ok());
  EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
}

TEST_F(PlatformTest, OneFileHasOneIdThroughEveryName) {
  WriteBytes(dir_ / "input", "data");
  WriteBytes(dir_ / "other", "data");
  fs::create_hard_link(dir_ / "input", dir_ / "hard");
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  const Result<FileId> input = dir->IdOf("input");
  const Result<FileId> hard = dir->IdOf("hard");
  const Result<FileId> other = dir->IdOf("other");
  ASSERT_TRUE(input.ok() && hard.ok() && other.ok());
  EXPECT_EQ(input.value, hard.value);
  EXPECT_NE(input.value, other.value);
  EXPECT_FALSE(dir->IdOf("absent").ok());

  Result<std::unique_ptr<InputFile>> opened = InputFile::Open(Utf8(dir_ / "hard"));
  ASSERT_EQ(opened.status, Status::kOk) << opened.reason;
  EXPECT_EQ(opened.value->Id(), input.value);  // the input is recognised under its other name
}

TEST_F(PlatformTest, IgnoresLetterCaseAsTheFileSystemDoes) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  WriteBytes(dir_ / "probe", "x");
  // kIgnored on Windows and under Wine, kCounts on ext4
  const LetterCase expected = fs::exists(dir_ / "PROBE") ? LetterCase::kIgnored : LetterCase::kCounts;
  fs::remove(dir_ / "probe");
  EXPECT_EQ(dir->LetterCaseOfNames(), expected);
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kLockFileName)})
      << "the seam's own probe is gone again";

  WriteBytes(dir_ / ".kelvane-case-probe", "left by a run killed while it probed");
  EXPECT_EQ(dir->LetterCaseOfNames(), expected);
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kLockFileName)});
}

// A probe that cannot be made (here a directory stands at its name; in use, a directory
// made read-only after a first run) leaves the answer to the system, which may not know,
// but never gives the answer opposite to the probe's. The fault guarded: a failed probe
// was taken for a directory where letter case counts, also where it does not.
TEST_F(PlatformTest, LetterCaseAskedOfTheSystemWhenTheProbeCannotBeMade) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  const LetterCase probed = dir->LetterCaseOfNames();
  ASSERT_NE(probed, LetterCase::kUnknown);
  fs::create_directory(dir_ / ".kelvane-case-probe");
  const LetterCase asked = dir->LetterCaseOfNames();
  EXPECT_TRUE(asked == probed || asked == LetterCase::kUnknown) << static_cast<int>(asked);
#ifdef __linux__
  // ext4 and tmpfs say it by their directory's casefold flag.
  struct statfs fs_info;
  ASSERT_EQ(::statfs(dir_.c_str(), &fs_info), 0);
  if (fs_info.f_type == 0xEF53 || fs_info.f_type == 0x01021994) {
    EXPECT_EQ(asked, probed);
  }
#endif
  EXPECT_TRUE(fs::is_directory(dir_ / ".kelvane-case-probe"));
}

}  // namespace
}  // namespace kelvane::platform

// The tests, or with "--try-lock DIR" the second process of the lock test: status 0 when
// DIR is locked by another run, 3 when this process got the lock, 4 when it failed else.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments = kelvane::platform::Arguments(argc, argv);
  if (arguments.size() == 2 && arguments[0] == "--try-lock") {
    auto opened = kelvane::platform::OutputDirectory::Open(arguments[1]);
    if (opened.refusal == kelvane::platform::Refusal::kLocked) return 0;
    return opened.status == kelvane::platform::Status::kOk ? 3 : 4;
  }
  kelvane::platform::g_self = argv[0];
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
