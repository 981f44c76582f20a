#include "output/elm_file.h"

#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>  // mkfifo
#include <sys/un.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "output/own_files.h"
#include "platform/input_file.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Status = WriteResult::Status;
using testkit::ReadFileBytes;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kLine =
    "(433)          004330 2458516.1106050  1.133338636 0.2227357 0.18899420 3.12101993 "
    "5.31114635    1510.9 2000.0 2458600.50000 From 8399 Observations, 1893-2019\r\n";

// An older line of 00433, as long as kLine.
const std::string kOlder = kLine.substr(0, 22) + "2458515" + kLine.substr(29);

// An older line of 00433, longer than kLine.
const std::string kLonger = kOlder.substr(0, kOlder.size() - 2) + " and more\r\n";

// An older line of 00433, shorter than kLine.
const std::string kShorter = kOlder.substr(0, kOlder.size() - 13) + "\r\n";

std::unique_ptr<platform::OutputDirectory> OpenOn(const ScopedTempDir& dir) {
  auto opened = platform::OutputDirectory::Open(dir.path(), kDirectoryNames);
  EXPECT_EQ(opened.status, platform::Status::kOk) << opened.reason;
  return std::move(opened.value);
}

// The old content of 00433 (none when empty), the new line, and what must follow.
struct UpdateCase {
  const char* what;
  bool exists;
  std::string old_content;
  Status status;
};

TEST(Output, ElmFileUpdateLeavesExactlyTheNewLine) {
  const UpdateCase cases[] = {
      {"a new file", false, "", Status::kCreated},
      {"a file left empty by a kill", true, "", Status::kCreated},
      {"an older line of the same length", true, kOlder, Status::kChanged},
      {"a shorter old line", true, kShorter, Status::kChanged},
      {"a longer old line: no tail may stay", true,
       kLine.substr(0, kLine.size() - 2) + " tail of a longer line\r\n", Status::kChanged},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    if (c.exists) WriteFileBytes(dir.PathOf("00433"), c.old_content);
    auto out = OpenOn(dir);
    WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
    EXPECT_EQ(result.status, c.status) << result.reason;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLine);
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"00433"}) << "no staging file stays";
  }
}

TEST(Output, UnchangedElmFileIsNotWritten) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00433"), kLine);
  fs::last_write_time(dir.PathOf("00433"), fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto old_time = fs::last_write_time(dir.PathOf("00433"));  // as the file system keeps it
  auto out = OpenOn(dir);
  EXPECT_EQ(WriteElmFile(*out, "00433", kLine, nullptr).status, Status::kUnchanged);
  EXPECT_EQ(fs::last_write_time(dir.PathOf("00433")), old_time);
}

TEST(Output, ElmFileRefusesWhatIsNotARegularFileAndLeavesItAlone) {
  KELVANE_POSIX_ONLY("FIFOs and symbolic links (MinGW makes none)");
#ifndef _WIN32
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("target"), "outside\r\n");
  fs::create_symlink("target", dir.PathOf("link"));
  fs::create_symlink("nowhere", dir.PathOf("dangling"));
  fs::create_directory(dir.PathOf("folder"));
  std::vector<std::pair<const char*, const char*>> refusals = {
      {"link", "it is a symbolic link"},
      {"dangling", "it is a symbolic link"},
      {"folder", "it is a directory"},
  };
  ASSERT_EQ(::mkfifo(dir.PathOf("fifo").c_str(), 0666), 0);
  refusals.push_back({"fifo", "it is not a regular file"});  // and the run is not blocked by it
  auto out = OpenOn(dir);

  for (const auto& [name, reason] : refusals) {
    SCOPED_TRACE(name);
    WriteResult result = WriteElmFile(*out, name, kLine, nullptr);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.scope, WriteResult::Scope::kName);
    EXPECT_EQ(result.reason, reason);
  }
  EXPECT_EQ(ReadFileBytes(dir.PathOf("target")), "outside\r\n");
  EXPECT_FALSE(fs::exists(dir.PathOf("nowhere")));
  EXPECT_TRUE(fs::is_symlink(dir.PathOf("link")));
#endif
}

TEST(Output, ElmFileNeverWritesOverTheInput) {
  KELVANE_POSIX_ONLY("symbolic links (MinGW makes none)");
#ifndef _WIN32
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), "the database\n");
  fs::create_hard_link(dir.PathOf("MPCORB.DAT"), dir.PathOf("00001"));
  fs::create_symlink("MPCORB.DAT", dir.PathOf("00002"));
  auto input = platform::InputFile::Open(dir.PathOf("MPCORB.DAT"));
  ASSERT_EQ(input.status, platform::Status::kOk);
  const platform::FileId id = input.value->Id();
  auto out = OpenOn(dir);
  for (const char* name : {"MPCORB.DAT", "00001", "00002"}) {
    SCOPED_TRACE(name);
    WriteResult result = WriteElmFile(*out, name, kLine, &id);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.reason, "it is the input file");
  }
  EXPECT_EQ(ReadFileBytes(dir.PathOf("MPCORB.DAT")), "the database\n");
#endif
}

// What stands at the name before the run, and what must become of it.
struct StandingCase {
  const char* what;
  std::string content;
  const char* reason;  // of the refusal; null: replaced by kLine
};

TEST(Output, ReplacesOnlyWhatLooksLikeAnElmFile) {
  const StandingCase cases[] = {
      {"all NUL bytes: a crash gave the size, not the data", std::string(60, '\0'), nullptr},
      {"an older line", kOlder, nullptr},
      {"a comet's line: 1 in column 21", kOlder.substr(0, 20) + "1" + kOlder.substr(21), nullptr},
      {"the old line and a NUL byte: grown in place before a power cut", kOlder + '\0', nullptr},
      {"a shorter old line and NUL bytes to 512 bytes",
       kShorter + std::string(512 - kShorter.size(), '\0'), nullptr},
      {"513 bytes", kShorter + std::string(513 - kShorter.size(), '\0'),
       "it is not an ELM file"},
      {"600 NUL bytes: too long for an ELM file", std::string(600, '\0'),
       "it is not an ELM file"},
      {"two lines", kLine + kLine, "it is not an ELM file"},
      {"an older line without CR LF", kOlder.substr(0, kOlder.size() - 2), "it is not an ELM file"},
      {"a NUL byte in the reference text, as the input gave it",
       kOlder.substr(0, kOlder.size() - 2) + '\0' + "\r\n", nullptr},
      {"a Makefile", "all: kelvane\n\tcc -o kelvane main.c\n", "it is not an ELM file"},
      {"a short line that a person wrote", "(433) mine\r\n", "it is not an ELM file"},
      {"a CNAME file", "example.org\n", "it is not an ELM file"},
      {"a VERSION file", "2.0.1\n", "it is not an ELM file"},
      {"a token with 0 in column 21", "ghp_A1b2C3d4E5f6G7h80xYz9ABCDEFGHIJ\n", "it is not an ELM file"},
      {"an edited line with 0 in column 21", "(433)          004330 old\r\n",
       "it is not an ELM file"},
      {"one line with another letter in column 21", "(433) a note, not an ELM line\r\n",
       "it is not an ELM file"},
      {"two CRs in a short file", "a\rb\r", "it is not an ELM file"},
      // Refused by the count of line ends alone: no CR, and 0 in column 21.
      {"an ELM line with a note below it", "(433)          004330 x\nnotes\n",
       "it is not an ELM file"},
  };
  for (const StandingCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("00433"), c.content);
    auto out = OpenOn(dir);
    WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
    if (c.reason == nullptr) {
      EXPECT_EQ(result.status, Status::kChanged) << result.reason;
      EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLine);
    } else {
      EXPECT_EQ(result.status, Status::kCannotCreate);
      EXPECT_EQ(result.scope, WriteResult::Scope::kName);
      EXPECT_EQ(result.reason, c.reason);
      EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), c.content) << "left untouched";
    }
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"00433"}) << "no staging file stays";
  }
}

// A snapshot made by hard links (cp -al) must stay the old edition, whether the new line
// is shorter, as long or longer.
TEST(Output, OtherHardLinksKeepTheirBytes) {
  for (const std::string& old : {kShorter, kOlder, kLonger}) {
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("00433"), old);
    fs::create_hard_link(dir.PathOf("00433"), dir.PathOf("snapshot"));
    auto out = OpenOn(dir);
    WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
    EXPECT_EQ(result.status, Status::kChanged) << result.reason;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLine);
    EXPECT_EQ(ReadFileBytes(dir.PathOf("snapshot")), old);
    EXPECT_EQ(fs::hard_link_count(dir.PathOf("00433")), 1u);
  }
}

TEST(Output, RenamePathKeepsTheMode) {
  KELVANE_POSIX_ONLY("file modes");
#ifndef _WIN32
  for (const std::string& old : {kLonger, kOlder}) {  // shorter; hard-linked
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("00433"), old);
    fs::create_hard_link(dir.PathOf("00433"), dir.PathOf("snapshot"));
    ASSERT_EQ(::chmod(dir.PathOf("00433").c_str(), 0640), 0);
    // Run as root, the file of another user stays that user's (the fault guarded: root's
    // run handing every renamed file to root).
    const bool as_root = ::geteuid() == 0;
    if (as_root) {
      ASSERT_EQ(::chown(dir.PathOf("00433").c_str(), 4242, 4243), 0);
    }
    auto out = OpenOn(dir);
    EXPECT_EQ(WriteElmFile(*out, "00433", kLine, nullptr).status, Status::kChanged);
    struct stat st;
    ASSERT_EQ(::stat(dir.PathOf("00433").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (as_root) {
      EXPECT_TRUE(st.st_uid == 4242 && st.st_gid == 4243) << st.st_uid;
    }
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLine);
  }
#endif
}

// A directory at the staging name keeps every later shorter line out as well: one
// failure of the directory, not one per file.
TEST(Output, DirectoryAtTheStagingNameIsAFailureOfTheDirectory) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00433"), kLonger);
  fs::create_directory(dir.PathOf(kOwnFiles.staging));
  auto out = OpenOn(dir);
  WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
  EXPECT_EQ(result.status, Status::kCannotCreate);
  EXPECT_EQ(result.scope, WriteResult::Scope::kDirectory);
  EXPECT_TRUE(result.reason.starts_with(".kelvane-staging: ")) << result.reason;
  EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLonger);
}

TEST(Output, SocketIsNotARegularFile) {
  KELVANE_POSIX_ONLY("sockets in the file system");
#ifndef _WIN32
  ScopedTempDir dir;
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un at{};
  at.sun_family = AF_UNIX;
  std::snprintf(at.sun_path, sizeof at.sun_path, "%s", dir.PathOf("00433").c_str());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  auto out = OpenOn(dir);
  WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
  ::close(fd);
  EXPECT_EQ(result.status, Status::kCannotCreate);
  EXPECT_EQ(result.reason, "it is not a regular file");
#endif
}

// A file that may not be written is compared: up to date is unchanged, not a failure.
TEST(Output, ReadOnlyFileThatIsUpToDateIsUnchanged) {
  KELVANE_POSIX_ONLY("file modes");
#ifndef _WIN32
  if (::geteuid() == 0) GTEST_SKIP() << "root writes a read-only file all the same";
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00433"), kLine);
  WriteFileBytes(dir.PathOf("00434"), kOlder);
  ASSERT_EQ(::chmod(dir.PathOf("00433").c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir.PathOf("00434").c_str(), 0444), 0);
  auto out = OpenOn(dir);
  EXPECT_EQ(WriteElmFile(*out, "00433", kLine, nullptr).status, Status::kUnchanged);
  WriteResult result = WriteElmFile(*out, "00434", kLine, nullptr);
  EXPECT_EQ(result.status, Status::kCannotCreate);
  EXPECT_EQ(result.reason, "Permission denied");
  EXPECT_EQ(ReadFileBytes(dir.PathOf("00434")), kOlder);
#endif
}

// In a syncing directory (--sync) no file is written in place: every new or changed line
// reaches its name by a rename, so the name leads to a new file; an unchanged one stays.
TEST(Output, SyncingDirectoryRenamesEveryLineIntoPlace) {
  const UpdateCase cases[] = {
      {"a new file", false, "", Status::kCreated},
      {"a file left empty by a kill", true, "", Status::kCreated},
      {"an older line of the same length", true, kOlder, Status::kChanged},
      {"a shorter old line", true, kShorter, Status::kChanged},
      {"a longer old line", true, kLonger, Status::kChanged},
      {"the line itself", true, kLine, Status::kUnchanged},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    if (c.exists) WriteFileBytes(dir.PathOf("00433"), c.old_content);
    auto out = OpenOn(dir);
    out->SetSyncing(true);
    const auto before = out->IdOf("00433");
    WriteResult result = WriteElmFile(*out, "00433", kLine, nullptr);
    EXPECT_EQ(result.status, c.status) << result.reason;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), kLine);
    if (c.exists) {
      const bool same_file = out->IdOf("00433").value == before.value;
      EXPECT_EQ(same_file, c.status == Status::kUnchanged);
    }
    EXPECT_TRUE(out->Sync().ok());
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"00433"}) << "no staging file stays";
  }
}

// A preview (a dry run) opened on a directory it only reads tells what the write then
// does, name by name, and leaves everything as it was: no file made, none written, no
// staging file.
TEST(Output, PreviewTellsWhatTheWriteDoesAndWritesNothing) {
  struct Case {
    const char* what;
    std::optional<std::string> old_content;  // none: nothing at the name
    bool directory;                          // a directory at the name instead
    Status status;
  };
  const Case cases[] = {
      {"a new name", std::nullopt, false, Status::kCreated},
      {"a file left empty by a kill", "", false, Status::kCreated},
      {"the same line", kLine, false, Status::kUnchanged},
      {"an older line of the same length", kOlder, false, Status::kChanged},
      {"a longer old line, replaced by rename", kLonger, false, Status::kChanged},
      {"a file that is no ELM file", std::string(600, 'x'), false, Status::kCannotCreate},
      {"a directory", std::nullopt, true, Status::kCannotCreate},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    if (c.old_content) WriteFileBytes(dir.PathOf("00433"), *c.old_content);
    if (c.directory) fs::create_directory(dir.PathOf("00433"));
    const std::vector<std::string> before = dir.Files();
    {
      auto read_only = platform::OutputDirectory::OpenToRead(dir.path(), kDirectoryNames);
      ASSERT_TRUE(read_only.ok()) << read_only.reason;
      const WriteResult preview =
          WriteElmFile(*read_only.value, "00433", kLine, nullptr, {}, nullptr, ElmWrite::kPreview);
      EXPECT_EQ(preview.status, c.status) << preview.reason;
      EXPECT_EQ(dir.Files(), before);
      if (c.old_content) {
        EXPECT_EQ(ReadFileBytes(dir.PathOf("00433")), *c.old_content);
      }
    }
    auto out = OpenOn(dir);
    EXPECT_EQ(WriteElmFile(*out, "00433", kLine, nullptr).status, c.status);
  }
}

}  // namespace
}  // namespace kelvane
