#include "output/elm_read_ahead.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <string>

#include "output/own_files.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Found = ElmLook::Found;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

// Tells ahead of reads that waited for the disk, as on a cold repeat run: its threads then
// read ahead.
void AsFromTheDisk(ElmReadAhead& ahead) {
  for (int k = 0; k < 4; ++k) ahead.Looked(std::chrono::seconds(1));
}

// Time enough for the threads to read a few small files, however loaded the machine: a
// name whose read has not begun when it is taken is left to the writer (kNotRead).
void LetTheReadsRun() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

std::unique_ptr<platform::OutputDirectory> OpenOn(const ScopedTempDir& dir) {
  auto opened = platform::OutputDirectory::Open(dir.path(), kDirectoryNames);
  EXPECT_EQ(opened.status, platform::Status::kOk) << opened.reason;
  return std::move(opened.value);
}

// A line of object k, one of its own for every k.
std::string LineOf(int k) {
  std::string line(std::to_string(k));
  line.append(" line of object ").append(std::to_string(k)).append("\r\n");
  return line;
}

// What each name gives, asked in this order: a look is only ever the file's own bytes, or
// tells the writer to look itself.
TEST(Output, ReadAheadGivesEachNameWhatItsFileHolds) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00001"), LineOf(1));
  WriteFileBytes(dir.PathOf("00002"), "");
  WriteFileBytes(dir.PathOf("big"), std::string(2000, 'x'));
  fs::create_directory(dir.PathOf("folder"));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  const struct {
    const char* name;
    Found found;
    std::string content;  // kFile
  } cases[] = {
      {"00001", Found::kFile, LineOf(1)},
      {"absent", Found::kAbsent, ""},
      {"00002", Found::kFile, ""},                          // an empty file: a killed run's
      {"big", Found::kFile, std::string(kElmLookBytes, 'x')},  // never equal to a line
      {"folder", Found::kNotRead, ""},                      // the writer refuses it
      {"", Found::kNotRead, ""},                            // a line without a file
      {"00001", Found::kNotRead, ""},  // asked again: the set before may write it first
  };
  ElmReadAhead ahead(*output);
  AsFromTheDisk(ahead);
  for (const auto& c : cases) ahead.Ask(c.name);
  LetTheReadsRun();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ElmLook look = ahead.Take(c.name);
    EXPECT_EQ(look.found, c.found);
    EXPECT_EQ(look.content, c.content);
    ahead.Next();
  }
}

// Names that reach one file where letter case is ignored are not read twice either, and a
// name that is not the oldest one asked gets no look (it is not the set being written).
TEST(Output, ReadAheadReadsNoNameTheSetsBeforeMayWrite) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("A0001"), LineOf(100001));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  ElmReadAhead ahead(*output);
  AsFromTheDisk(ahead);
  ahead.Ask("A0001");
  ahead.Ask("a0001");
  LetTheReadsRun();
  EXPECT_EQ(ahead.Take("a0001").found, Found::kNotRead) << "not the oldest name asked";
  EXPECT_EQ(ahead.Take("A0001").content, LineOf(100001));
  ahead.Next();
  EXPECT_EQ(ahead.Take("a0001").found, Found::kNotRead);
  ahead.Next();
  EXPECT_EQ(ahead.Take("A0001").found, Found::kNotRead) << "nothing asked";
}

// Many more names than the window holds, some sets passed without their look taken (a set
// skipped): every look taken is its own name's, whatever order the reads finished in.
TEST(Output, ReadAheadKeepsEveryLookWithItsNameOverManyWindows) {
  ScopedTempDir dir;
  constexpr int kNames = 1000;
  for (int k = 0; k < kNames; k += 2) WriteFileBytes(dir.PathOf(std::to_string(k)), LineOf(k));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  ElmReadAhead ahead(*output);
  int asked = 0;
  for (int k = 0; k < kNames; ++k) {
    if (k % 50 == 0) AsFromTheDisk(ahead);  // these reads are fast: keep the threads on
    while (asked < kNames && !ahead.Full()) ahead.Ask(std::to_string(asked++));
    if (k == 0) LetTheReadsRun();  // the first window read ahead whole
    if (k % 7 == 3) {
      ahead.Next();  // skipped
      continue;
    }
    const ElmLook look = ahead.Take(std::to_string(k));
    if (k % 2 == 0) {
      ASSERT_NE(look.found, Found::kAbsent) << k;
      if (look.found == Found::kFile) {
        ASSERT_EQ(look.content, LineOf(k)) << k;
      }
    } else {
      ASSERT_NE(look.found, Found::kFile) << k;
    }
    ahead.Next();
  }
}

// Where the files come from memory, nothing is read ahead: the writer's own read is
// cheaper than handing it to a thread.
TEST(Output, ReadAheadLeavesFilesInMemoryToTheWriter) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("00001"), LineOf(1));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  ElmReadAhead ahead(*output);
  ahead.Looked(std::chrono::seconds(1));  // one slow read alone is a pause, not a cold disk
  ahead.Ask("00001");
  LetTheReadsRun();
  EXPECT_EQ(ahead.Take("00001").found, Found::kNotRead);
}

}  // namespace
}  // namespace kelvane
