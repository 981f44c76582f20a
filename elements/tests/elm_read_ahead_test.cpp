#include "elements/elm_read_ahead.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "text/testing/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using Found = ElmLook::Found;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

std::unique_ptr<platform::OutputDirectory> OpenOn(const ScopedTempDir& dir) {
  auto opened = platform::OutputDirectory::Open(dir.path());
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
TEST(Elements, ReadAheadGivesEachNameWhatItsFileHolds) {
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
  for (const auto& c : cases) ahead.Ask(c.name);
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
TEST(Elements, ReadAheadReadsNoNameTheSetsBeforeMayWrite) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("A0001"), LineOf(100001));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  ElmReadAhead ahead(*output);
  ahead.Ask("A0001");
  ahead.Ask("a0001");
  EXPECT_EQ(ahead.Take("a0001").found, Found::kNotRead) << "not the oldest name asked";
  EXPECT_EQ(ahead.Take("A0001").content, LineOf(100001));
  ahead.Next();
  EXPECT_EQ(ahead.Take("a0001").found, Found::kNotRead);
  ahead.Next();
  EXPECT_EQ(ahead.Take("A0001").found, Found::kNotRead) << "nothing asked";
}

// Many more names than the window holds, some sets passed without their look taken (a set
// skipped): every look taken is its own name's, whatever order the reads finished in.
TEST(Elements, ReadAheadKeepsEveryLookWithItsNameOverManyWindows) {
  ScopedTempDir dir;
  constexpr int kNames = 1000;
  for (int k = 0; k < kNames; k += 2) WriteFileBytes(dir.PathOf(std::to_string(k)), LineOf(k));
  auto output = OpenOn(dir);
  ASSERT_NE(output, nullptr);
  ElmReadAhead ahead(*output);
  int asked = 0;
  for (int k = 0; k < kNames; ++k) {
    while (asked < kNames && !ahead.Full()) ahead.Ask(std::to_string(asked++));
    if (k % 7 == 3) {
      ahead.Next();  // skipped
      continue;
    }
    const ElmLook look = ahead.Take(std::to_string(k));
    if (k % 2 == 0) {
      ASSERT_EQ(look.found, Found::kFile) << k;
      ASSERT_EQ(look.content, LineOf(k)) << k;
    } else {
      ASSERT_EQ(look.found, Found::kAbsent) << k;
    }
    ahead.Next();
  }
}

}  // namespace
}  // namespace kelvane
