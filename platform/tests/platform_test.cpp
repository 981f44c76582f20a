// The system seam on the system the tests run on (Linux, Windows, Wine): input files, the
// output directory, its lock and lock file, and the files in it. Each case sets the scene with
// std::filesystem and checks what the seam reports and does.

#include "platform/device_name.h"
#include "platform/input_file.h"
#include "platform/lock_file.h"
#include "platform/output_directory.h"
#include "platform/process.h"
#include "platform/tests/platform_fixture.h"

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

// The path of this test program, for the lock test's second process.
fs::path g_self;

// ---------------------------------------------------------------------------------------
// Input files

TEST_F(Platform, InputFileReadsToItsEndAndRewinds) {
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

TEST_F(Platform, InputFileRefusesWhatIsNoReadableFile) {
  fs::create_directory(dir_ / "folder");
  for (const char* name : {"missing.txt", "folder"}) {
    SCOPED_TRACE(name);
    Result<std::unique_ptr<InputFile>> opened = InputFile::Open(Utf8(dir_ / name));
    EXPECT_EQ(opened.status, Status::kFailed);
    EXPECT_EQ(opened.value, nullptr);
    EXPECT_FALSE(opened.reason.empty());
  }
}

TEST_F(Platform, NamesBeyondAsciiWork) {
  const fs::path sub = dir_ / fs::path(u8"Bahnhöfe ε");
  fs::create_directory(sub);
  WriteBytes(sub / fs::path(u8"Ørsted.txt"), "x");
  Result<std::unique_ptr<InputFile>> input = InputFile::Open(Utf8(sub / fs::path(u8"Ørsted.txt")));
  EXPECT_EQ(input.status, Status::kOk) << input.reason;

  Result<std::unique_ptr<OutputDirectory>> opened = OutputDirectory::Open(Utf8(sub), kNames);
  ASSERT_EQ(opened.status, Status::kOk) << opened.reason;
  auto file = opened.value->CreateNew("Komet-Š");
  ASSERT_TRUE(file.ok()) << file.reason;
  EXPECT_TRUE(file.value->Close().ok());
  EXPECT_TRUE(fs::is_regular_file(sub / fs::path(u8"Komet-Š")));
  EXPECT_TRUE(opened.value->IdOf(reinterpret_cast<const char*>(u8"Ørsted.txt")).ok());
}

// ---------------------------------------------------------------------------------------
// The output directory

TEST_F(Platform, OutputDirectoryOpensOnlyADirectory) {
  WriteBytes(dir_ / "file", "x");
  for (const char* name : {"missing", "file"}) {
    SCOPED_TRACE(name);
    Result<std::unique_ptr<OutputDirectory>> opened =
        OutputDirectory::Open(Utf8(dir_ / name), kNames);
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

TEST_F(Platform, OutputDirectoryLockKeepsOutASecondRunUntilReleased) {
  WriteBytes(dir_ / std::string(kNames.probe), "left by a run killed while it probed");
  {
    std::unique_ptr<OutputDirectory> held = OpenDir();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(LockedForAnotherProcess(dir_));
    // The lock belongs to the directory, not to the name it was reached by.
    EXPECT_TRUE(LockedForAnotherProcess(dir_ / "."));
    EXPECT_EQ(HolderOf(ReadBytes(dir_ / std::string(kNames.lock)).substr(1)).substr(0, 8), "process ");
  }
  EXPECT_FALSE(LockedForAnotherProcess(dir_));
  // The lock file stays, for the next run to lock; the probe has gone with the first lock.
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kNames.lock)});
#ifndef _WIN32
  // Who may not write the lock file may not read it either: a read lock keeps runs out.
  struct stat st;
  ASSERT_EQ(::stat((dir_ / std::string(kNames.lock)).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, (st.st_mode & 0222) | (st.st_mode & 0222) << 1);
#endif
}

// What the lock file holds, and what a run that finds the lock taken quotes of it: only
// a holder written as Kelvane writes it, never bytes that would reach the terminal raw.
TEST_F(Platform, LockFileNamesItsHolder) {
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

TEST_F(Platform, OpenForWritingOpensWhatStandsThereOrMakesARegularFile) {
  WriteBytes(dir_ / "file", "old line\r\n");
  fs::create_directory(dir_ / "folder");
#ifndef _WIN32
  // A device name on Windows is refused before it is opened (DeviceNamesAreRefusedOnWindows).
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0644), 0);  // opened without waiting for a reader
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
#ifndef _WIN32
      {"fifo", Refusal::kNone, false, 0},
#endif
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
#ifndef _WIN32
  EXPECT_FALSE(dir->CreateNew("fifo").ok());
#endif
}

TEST_F(Platform, LinksAreSeenAndNeverFollowedForWriting) {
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

TEST_F(Platform, CreateNewMakesAnEmptyFileAndRefusesATakenName) {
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

// Created() is what the writer trusts to skip looking at a file: it must be exact in every
// order of new and existing names, also for a new name after existing ones.
TEST_F(Platform, OpenForWritingTellsEveryNewFileWhateverCameBefore) {
  const struct {
    const char* name;
    bool exists;
  } opens[] = {{"n1", false}, {"e1", true}, {"n2", false}, {"n3", false}, {"e2", true},
               {"e3", true},  {"n4", false}, {"e4", true}};
  for (const auto& open : opens) {
    if (open.exists) WriteBytes(dir_ / open.name, "old line\r\n");
  }
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  for (const auto& open : opens) {
    SCOPED_TRACE(open.name);
    auto opened = dir->OpenForWriting(open.name);
    ASSERT_TRUE(opened.ok()) << opened.reason;
    EXPECT_EQ(opened.value->Created(), !open.exists);
    EXPECT_TRUE(fs::is_regular_file(dir_ / open.name));
  }
  EXPECT_EQ(ReadBytes(dir_ / "e4"), "old line\r\n");
}

TEST_F(Platform, AnOpenFileIsRewrittenInPlace) {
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

TEST_F(Platform, ReplacePutsOneFileOverAnother) {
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

TEST_F(Platform, RemoveTakesOnlyARegularFile) {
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

TEST_F(Platform, OneFileHasOneIdThroughEveryName) {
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

TEST_F(Platform, IgnoresLetterCaseAsTheFileSystemDoes) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  WriteBytes(dir_ / "probe", "x");
  // kIgnored on Windows and under Wine, kCounts on ext4
  const LetterCase expected = fs::exists(dir_ / "PROBE") ? LetterCase::kIgnored : LetterCase::kCounts;
  fs::remove(dir_ / "probe");
  EXPECT_EQ(dir->LetterCaseOfNames(), expected);
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kNames.lock)})
      << "the seam's own probe is gone again";

  WriteBytes(dir_ / std::string(kNames.probe), "left by a run killed while it probed");
  EXPECT_EQ(dir->LetterCaseOfNames(), expected);
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kNames.lock)});
}

// A probe that cannot be made (here a directory stands at its name; in use, a directory
// made read-only after a first run) leaves the answer to the system, which may not know,
// but never gives the answer opposite to the probe's. The fault guarded: a failed probe
// was taken for a directory where letter case counts, also where it does not.
TEST_F(Platform, LetterCaseAskedOfTheSystemWhenTheProbeCannotBeMade) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  const LetterCase probed = dir->LetterCaseOfNames();
  ASSERT_NE(probed, LetterCase::kUnknown);
  fs::create_directory(dir_ / std::string(kNames.probe));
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
  EXPECT_TRUE(fs::is_directory(dir_ / std::string(kNames.probe)));
}

// ---------------------------------------------------------------------------------------
// Names and paths that Windows reads its own way

TEST_F(Platform, DeviceNamesAreKnownInEveryForm) {
  struct Case {
    const char* name;
    bool device;
    const char* why;
  } const cases[] = {
      {"CON", true, "the console"},
      {"aux", true, "any letter case"},
      {"Nul", true, "any letter case"},
      {"PRN", true, "the printer"},
      {"COM1.ELM", true, "an extension: a block named COM1"},
      {"nul.tar.gz", true, "several extensions"},
      {"LPT9.", true, "a dot at the end"},
      {"CON  ", true, "blanks at the end"},
      {"AUX .ELM", true, "blanks before the extension"},
      {"COM1:", true, "a colon after the device"},
      {"COM0", true, "port 0"},
      {"lpt0", true, "port 0"},
      {"COM\xC2\xB9", true, "superscript one"},
      {"LPT\xC2\xB3.txt", true, "superscript three"},
      {"CONIN$", true, "the console's input"},
      {"conout$", true, "the console's output"},
      {"COM10", false, "two digits"},
      {"COM", false, "no number"},
      {"COM\xC2\xB4", false, "an accent, no digit"},
      {"COM\xC2\xB9\xC2\xB9", false, "two superscripts"},
      {"CONSOLE", false, "longer"},
      {"ACON", false, "a letter before"},
      {" CON", false, "a blank before"},
      {".CON", false, "nothing before the dot"},
      {"AUX1", false, "a digit after a device without number"},
      {"NULL", false, "longer"},
      {"", false, "empty"},
      {"00433", false, "a numbered minor planet"},
      {"C2010X1.ELM", false, "a comet"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWindowsDeviceName(c.name), c.device) << '"' << c.name << "\": " << c.why;
  }
}

// On Windows a device name opens the device (a serial port waits for ever, CON is the
// console); elsewhere it is a name like any other.
TEST_F(Platform, DeviceNamesAreRefusedOnWindowsOnly) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  for (const char* name : {"AUX", "COM1.ELM", "CON", "nul.txt", "Lpt1 .", "COM\xC2\xB2"}) {
    SCOPED_TRACE(name);
    const std::string path = Utf8(dir_ / fs::path(std::u8string(
                                             reinterpret_cast<const char8_t*>(name))));
#ifdef _WIN32
    const std::string device = "it is a device name on Windows";
    const auto opened = dir->OpenForWriting(name);
    EXPECT_EQ(opened.status, Status::kFailed);
    EXPECT_EQ(opened.scope, Scope::kName);
    EXPECT_EQ(opened.reason, device);
    EXPECT_EQ(dir->CreateNew(name).reason, device);
    EXPECT_EQ(dir->IdOf(name).reason, device);
    EXPECT_EQ(dir->Remove(name).reason, device);
    EXPECT_EQ(InputFile::Open(path).reason, device);
    EXPECT_EQ(InputFile::Open(name).reason, device);  // in the current directory
#else
    const auto opened = dir->OpenForWriting(name);
    ASSERT_TRUE(opened.ok()) << opened.reason;
    EXPECT_TRUE(opened.value->Created());
    EXPECT_TRUE(opened.value->Examine().value.regular);
    EXPECT_EQ(InputFile::Open(path).status, Status::kOk);
#endif
  }
#ifdef _WIN32
  EXPECT_EQ(EntriesOf(dir_), std::vector<std::string>{std::string(kNames.lock)});
#endif
}

#ifdef _WIN32
// A name is read as CreateFileW reads it: dots and blanks at its end go; a name of nothing
// else is none.
TEST_F(Platform, NamesLoseTheirClosingDotsAndBlanks) {
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  auto opened = dir->OpenForWriting("00433. .");
  ASSERT_TRUE(opened.ok()) << opened.reason;
  EXPECT_TRUE(opened.value->Created());
  opened.value.reset();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "00433"));
  for (const char* name : {".", "..", ". .", "..."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(dir->OpenForWriting(name).status, Status::kFailed);
    EXPECT_EQ(dir->CreateNew(name).status, Status::kFailed);
  }
}

// A designation that equals another file's short (8.3) name opened that file and wrote
// over it.
TEST_F(Platform, TheShortNameOfAnotherFileIsRefused) {
  WriteBytes(dir_ / "LongerName.ELM", "kept\r\n");
  wchar_t short_path[MAX_PATH];
  const DWORD n = GetShortPathNameW((dir_ / "LongerName.ELM").c_str(), short_path, MAX_PATH);
  const std::string alias =
      n == 0 || n >= MAX_PATH ? "" : Utf8(fs::path(std::wstring(short_path, n)).filename());
  if (alias.empty() || alias == "LongerName.ELM") GTEST_SKIP() << "no short names here";
  auto dir = OpenDir();
  ASSERT_NE(dir, nullptr);
  const auto opened = dir->OpenForWriting(alias);
  EXPECT_EQ(opened.status, Status::kFailed) << alias;
  EXPECT_EQ(opened.reason, "it is the short name of another file");
  EXPECT_EQ(ReadBytes(dir_ / "LongerName.ELM"), "kept\r\n");

  // The file's own name in other letters is the file itself, as the file system has it.
  const auto own = dir->OpenForWriting("LONGERNAME.elm");
  ASSERT_TRUE(own.ok()) << own.reason;
  EXPECT_FALSE(own.value->Created());
}

// The directory of a run is held so that it cannot be renamed or removed; its files are
// opened by name in the directory held, so that a new directory at its old path, where the
// system lets the path be changed (Wine), gets none of them.
TEST_F(Platform, FilesGoIntoTheDirectoryHeldWhateverBecomesOfItsPath) {
  const fs::path parent = dir_ / "parent";
  const fs::path out = parent / "out";
  fs::create_directories(out);
  WriteBytes(out / "old", "old line");
  {
    auto dir = OutputDirectory::Open(Utf8(out), kNames);
    ASSERT_TRUE(dir.ok()) << dir.reason;
    EXPECT_FALSE(MoveFileW(out.c_str(), (parent / "moved").c_str()));
    EXPECT_FALSE(RemoveDirectoryW(out.c_str()));
    ASSERT_TRUE(fs::is_directory(out));

    if (!MoveFileW(parent.c_str(), (dir_ / "elsewhere").c_str())) {
      GTEST_SKIP() << "the system keeps the path of a directory held open";
    }
    fs::create_directories(out);  // what stands at the old path now
    auto created = dir.value->CreateNew("new");
    ASSERT_TRUE(created.ok()) << created.reason;
    ASSERT_TRUE(created.value->WriteStart("new line", 8).ok());
    ASSERT_TRUE(created.value->Close().ok());
    auto opened = dir.value->OpenForWriting("old");
    ASSERT_TRUE(opened.ok()) << opened.reason;
    EXPECT_FALSE(opened.value->Created());
    opened = dir.value->OpenForWriting("third");
    ASSERT_TRUE(opened.ok()) << opened.reason;
    EXPECT_TRUE(opened.value->Created());
    // Not shown here: Wine renames and deletes by the path that a file was opened by.
  }
  EXPECT_TRUE(fs::is_empty(out));
  const fs::path held = dir_ / "elsewhere" / "out";
  EXPECT_EQ(ReadBytes(held / "old"), "old line");
  EXPECT_EQ(ReadBytes(held / "new"), "new line");
  EXPECT_TRUE(fs::is_regular_file(held / "third"));
}

// A directory and an input deeper than MAX_PATH (260) characters.
TEST_F(Platform, PathsLongerThanMaxPathWork) {
  std::wstring deep = L"\\\\?\\" + fs::absolute(dir_).make_preferred().wstring();
  std::vector<std::wstring> made;
  while (deep.size() < 400) {
    deep += L"\\" + std::wstring(60, L'd');
    ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr)) << GetLastError();
    made.push_back(deep);
  }
  const std::string path = Utf8(fs::path(deep.substr(4)));
  {
    auto dir = OutputDirectory::Open(path, kNames);
    ASSERT_TRUE(dir.ok()) << dir.reason;
    auto created = dir.value->CreateNew("00433");
    ASSERT_TRUE(created.ok()) << created.reason;
    ASSERT_TRUE(created.value->WriteStart("line\r\n", 6).ok());
    ASSERT_TRUE(created.value->Close().ok());
  }
  auto input = InputFile::Open(path + "\\00433");
  ASSERT_TRUE(input.ok()) << input.reason;
  EXPECT_EQ(input.value->Size(), 6u);
  input.value.reset();
  EXPECT_TRUE(DeleteFileW((deep + L"\\00433").c_str()));
  // The lock file too, or the deepest directory, and every one above it, stays behind.
  const std::wstring lock(kNames.lock.begin(), kNames.lock.end());  // ASCII
  EXPECT_TRUE(DeleteFileW((deep + L"\\" + lock).c_str()));
  for (auto at = made.rbegin(); at != made.rend(); ++at) EXPECT_TRUE(RemoveDirectoryW(at->c_str()));
}
#endif

}  // namespace
}  // namespace kelvane::platform

// The tests, or with "--try-lock DIR" the second process of the lock test: status 0 when
// DIR is locked by another run, 3 when this process got the lock, 4 when it failed else.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments = kelvane::platform::Arguments(argc, argv);
  if (arguments.size() == 2 && arguments[0] == "--try-lock") {
    auto opened =
        kelvane::platform::OutputDirectory::Open(arguments[1], kelvane::platform::kNames);
    if (opened.refusal == kelvane::platform::Refusal::kLocked) return 0;
    return opened.status == kelvane::platform::Status::kOk ? 3 : 4;
  }
  kelvane::platform::g_self = argv[0];
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
