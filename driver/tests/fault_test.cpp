// Bad input and failing output through the real executable: whatever the input holds and
// whatever the file system refuses, a run ends with the message and exit status that the
// README's "Behaviour" section promises, and every ELM file it leaves is complete.

#include <gtest/gtest.h>

#include "testkit/native_only.h"
#include "testkit/posix_only.h"
#include <filesystem>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

using testkit::kCeres;
using testkit::kComet;
using testkit::kCometAnswers;
using testkit::kMinorPlanet;
using testkit::kMinorPlanetAnswers;
using testkit::kVesta;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using Files = std::vector<std::string>;

// The first count lines of a block (all of them by default), each ended by CR LF.
std::string Block(const std::vector<std::string>& lines, std::size_t count = SIZE_MAX) {
  std::string text;
  for (std::size_t k = 0; k < lines.size() && k < count; ++k) text.append(lines[k]).append("\r\n");
  return text;
}

// n bytes of a fixed pseudo-random sequence (the engine's output is the same everywhere).
std::string RandomBytes(std::size_t n, std::uint32_t seed) {
  std::mt19937 engine(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
  return bytes;
}

// The entries of dir other than the input.
Files Outputs(const ScopedTempDir& dir, std::string_view input) {
  Files names;
  for (const std::string& name : dir.Files()) {
    if (name != input) names.push_back(name);
  }
  return names;
}

// An ELM file as the writer leaves it: one line of at least the fixed columns, CR LF.
void ExpectCompleteElmFile(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  EXPECT_TRUE(bytes.ends_with("\r\n")) << path;
  EXPECT_EQ(bytes.find_first_of("\r\n"), bytes.size() - 2) << path;
  EXPECT_GE(bytes.size(), 126u) << path;  // 125 columns, a reference, CR LF
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// Random bytes as the database: whatever lines they make, each long one is converted or
// skipped with a message, and the run ends with status 1 for the skipped ones. Guards
// against a crash, a hang or a half-formed ELM file on garbage fields.
TEST(Driver, RandomBytesAsDatabaseEndInSkipMessagesAndCompleteFiles) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), RandomBytes(64 * 1024, 8));
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1);
  std::vector<std::string> lines = Lines(testkit::MaskedTimes(run.err));
  ASSERT_GE(lines.size(), 2u);
  const std::string summary = lines.back();
  lines.pop_back();
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("kelvane: MPCORB.DAT: no ELM line for ")) << line;
  }
  const Files files = Outputs(dir, "MPCORB.DAT");
  for (const std::string& name : files) ExpectCompleteElmFile(dir.PathOf(name));
  // The summary counts every skipped line, and an ELM line for every file (random lines
  // may share a file name).
  ASSERT_TRUE(summary.starts_with("kelvane: MPCORB.DAT: ")) << summary;
  EXPECT_GE(std::stoul(summary.substr(21)), files.size()) << summary;
  EXPECT_TRUE(summary.ends_with(std::to_string(lines.size()) + " skipped, 0 failed in # s"))
      << summary;
}

// Random bytes as a block file: the first line that is no block line ends the run with
// the decoding message (the name line's garbage is the object name), and no ELM file.
TEST(Driver, RandomBytesAsBlockFileEndInTheDecodingMessage) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("blocks.txt"), RandomBytes(64 * 1024, 8));
  std::string answers;
  for (int k = 0; k < 100; ++k) answers += "X\n";
  RunResult run = RunKelvane({"blocks.txt"}, answers, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find(": \n\nError while decoding Perihelion Time for "), std::string::npos)
      << run.out;
  EXPECT_TRUE(run.out.ends_with("\n\n"));
  const std::string err = testkit::MaskedTimes(run.err);
  EXPECT_TRUE(err.starts_with("kelvane: blocks.txt: line ")) << err;
  EXPECT_NE(err.find(": error while decoding Perihelion Time for "), std::string::npos) << err;
  EXPECT_TRUE(err.ends_with(testkit::Summary("blocks.txt", {.failed = 1}))) << err;
  EXPECT_EQ(Outputs(dir, "blocks.txt"), Files{});
}

// NUL bytes where the fields do not reach and lines far longer than a read block (and
// than 255 characters) change nothing around them: the same console output and the same
// ELM files as the clean input, status 0.
TEST(Driver, NulBytesAndOverlongLinesChangeNothingAroundThem) {
  const std::string nuls(40, '\0');
  const std::string overlong(100'000, 'Z');
  const std::string blanks(100'000, ' ');
  std::vector<std::string> comet = kComet;
  comet[2] += blanks + "tail";            // cut at 255 characters: the rest is never seen
  comet[3] += nuls;                       // the number's run ends at the NUL
  comet[4].insert(0, nuls.substr(0, 3));  // a NUL before "Node" is no blank, but not looked at
  struct Case {
    std::string name, clean, dirty, answers;
  };
  const Case cases[] = {
      {"MPCORB.DAT", kCeres + "\n" + kVesta + "\n",
       kCeres.substr(0, 104) + nuls.substr(0, 13) + kCeres.substr(117) + overlong + "\r\n" + nuls +
           "\r\n" + kVesta + overlong,
       ""},
      {"blocks.txt", Block(kComet) + "\r\n" + Block(kMinorPlanet),
       Block(comet) + blanks + "\r\n" + Block(kMinorPlanet),
       std::string(kCometAnswers) + std::string(kMinorPlanetAnswers)},
  };
  for (const Case& c : cases) {
    ScopedTempDir clean_dir, dirty_dir;
    WriteFileBytes(clean_dir.path() + "/" + c.name, c.clean);
    WriteFileBytes(dirty_dir.path() + "/" + c.name, c.dirty);
    RunResult clean = RunKelvane({c.name}, c.answers, clean_dir.path());
    RunResult dirty = RunKelvane({c.name}, c.answers, dirty_dir.path());
    ASSERT_EQ(clean.status, 0) << c.name << clean.err;
    EXPECT_EQ(dirty.status, 0) << c.name;
    EXPECT_EQ(dirty.out, clean.out) << c.name;
    EXPECT_EQ(testkit::MaskedTimes(dirty.err), testkit::Summary(c.name, {.created = 2})) << c.name;
    const Files files = Outputs(clean_dir, c.name);
    ASSERT_EQ(files.size(), 2u) << c.name;
    EXPECT_EQ(Outputs(dirty_dir, c.name), files) << c.name;
    for (const std::string& file : files) {
      EXPECT_EQ(ReadFileBytes(dirty_dir.path() + "/" + file),
                ReadFileBytes(clean_dir.path() + "/" + file))
          << c.name << " " << file;
    }
  }
}

// A file that ends inside a block: the block's lines come back empty, so the element
// after the last line present does not decode; the earlier block's file stays whole.
// Standard error names the line after the last one and what it should have held.
TEST(Driver, InputThatEndsInsideABlockStopsWithTheDecodingMessage) {
  struct Case {
    std::string what, blocks, answers, message, err;
    Files files;
  };
  const Case cases[] = {
      {"comet cut after its q line",
       Block(kMinorPlanet) + "\r\n" + Block(kComet, 3),
       std::string(kMinorPlanetAnswers) + "1995 O1\n",
       "Error while decoding Argument of Perihelion for C/1995O1",
       "line 13: error while decoding Argument of Perihelion for C/1995O1: the text ends "
       "before \"Peri. ddd.ddddd\"",
       {"1.ELM"}},
      {"minor planet cut after its e line",
       Block(kComet) + "\r\n" + Block(kMinorPlanet, 6),
       std::string(kCometAnswers) + "1\n",
       "Error while decoding Magnitude for (1)",
       "line 15: error while decoding Magnitude for (1): the text ends before \"H hh.hh G "
       "g.gg\"",
       {"C1995O1.ELM"}},
      {"name line alone at the end",
       Block(kComet) + "\r\n" + "(1) Ceres\r\n",
       std::string(kCometAnswers),
       "",
       "",
       {"C1995O1.ELM"}},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("blocks.txt"), c.blocks);
    RunResult run = RunKelvane({"blocks.txt"}, c.answers, dir.path());
    EXPECT_EQ(Outputs(dir, "blocks.txt"), c.files) << c.what;
    for (const std::string& name : c.files) ExpectCompleteElmFile(dir.PathOf(name));
    if (c.message.empty()) {
      // A last name line is not decoded: the input has ended there, nothing is lost.
      EXPECT_EQ(testkit::MaskedTimes(run.err), testkit::Summary("blocks.txt", {.created = 1}));
      EXPECT_EQ(run.status, 0) << c.what;
    } else {
      // The message on standard output as it always was, and on standard error with the
      // input's name and the line, where the set counts as failed.
      EXPECT_EQ(testkit::MaskedTimes(run.err),
                "kelvane: blocks.txt: " + c.err + "\n" +
                    testkit::Summary("blocks.txt", {.created = 1, .failed = 1}))
          << c.what;
      EXPECT_EQ(run.status, 1) << c.what;
      EXPECT_TRUE(run.out.ends_with("\n\n" + c.message + "\n\n")) << c.what << ":\n" << run.out;
    }
  }
}

// A damaged compressed database is checked whole before the first ELM file: nothing is
// converted from it, not even the orbits before the damage; the message names the file
// and the damage, and the status is 1. The damage shows within a decompressed block of
// 64 KiB, so 20 joined copies of a sample (joined members read as the joined texts) put
// whole blocks in front of it.
TEST(Driver, DamagedCompressedDatabaseWritesNothing) {
  const std::string member =
      ReadFileBytes(KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT.gz");
  std::string joined;
  for (int k = 0; k < 20; ++k) joined += member;
  // The byte at index at with one bit changed.
  auto flipped = [&joined](std::size_t at) {
    std::string damaged = joined;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    return damaged;
  };
  const std::size_t eleventh = joined.size() / 2;  // where the eleventh member begins
  struct Case {
    const char* reason;
    std::string archive;
    const char* damage;
  };
  const Case cases[] = {
      {"the first byte of the eleventh member flipped: no gzip header follows the tenth",
       flipped(eleventh), "the compressed data is followed by data that is not compressed"},
      {"a byte flipped inside the compressed data of the eleventh member",
       flipped(eleventh + member.size() / 2),
       "the compressed data is corrupt (incorrect data check)"},
      {"cut inside the last member", joined.substr(0, joined.size() - member.size() / 2),
       "the compressed data is truncated"},
      {"the magic bytes alone", "\x1F\x8B", "the compressed data is truncated"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT.gz"), c.archive);
    RunResult run = RunKelvane({"MPCORB.DAT.gz"}, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              "kelvane: MPCORB.DAT.gz: can not read: " + std::string(c.damage) + "\n" +
                  testkit::Summary("MPCORB.DAT.gz", {}));
    EXPECT_EQ(run.out, "\n\n");
    EXPECT_EQ(Outputs(dir, "MPCORB.DAT.gz"), Files{});
    EXPECT_EQ(ReadFileBytes(dir.PathOf("MPCORB.DAT.gz")), c.archive);  // the input stays
  }
}

// A directory standing where an ELM file would go (permission bits do not stop root, a
// directory does): the file is reported on standard error and skipped, the run goes on
// with the next element set and ends with status 1.
TEST(Driver, DirectoryInPlaceOfAnElmFileIsReportedAndSkipped) {
  struct Case {
    std::string input, contents, answers, blocked, written;
  };
  const Case cases[] = {
      {"MPCORB.DAT", kCeres + "\n" + kVesta + "\n", "", "00001", "00004"},
      {"blocks.txt", Block(kComet) + "\r\n" + Block(kMinorPlanet),
       std::string(kCometAnswers) + std::string(kMinorPlanetAnswers), "C1995O1.ELM", "1.ELM"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf(c.input), c.contents);
    ASSERT_EQ(std::filesystem::create_directory(dir.PathOf(c.blocked)), true);
    RunResult run = RunKelvane({c.input}, c.answers, dir.path());
    EXPECT_EQ(run.status, 1) << c.input;
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              "kelvane: " + c.blocked + ": can not create the ELM file: it is a directory\n" +
                  testkit::Summary(c.input, {.created = 1, .failed = 1}))
        << c.input;
    Files expected = {c.blocked, c.written};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Outputs(dir, c.input), expected) << c.input;
    ExpectCompleteElmFile(dir.PathOf(c.written));
    struct stat st;
    EXPECT_TRUE(::stat(dir.PathOf(c.blocked).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) << c.input;
  }
}

// A full file system, simulated by a file-size limit of 0 in the child only: the first
// ELM write fails, its empty file is removed, the message names it and the run ends at
// once with status 1. Standard output goes through a pipe, which the limit does not touch.
TEST(Driver, FullFileSystemLeavesNoPartialElmFile) {
  KELVANE_POSIX_ONLY("ulimit -f in a POSIX shell");
  struct Case {
    std::string input, contents, answers, console;
  };
  const Case cases[] = {
      {"MPCORB.DAT", kCeres + "\n" + kVesta + "\n", "",
       "\n\n Reading data for (1)... \n"
       "kelvane: 00001: can not write the ELM file: File too large\n"},
      {"blocks.txt", Block(kComet) + "\r\n" + Block(kMinorPlanet),
       std::string(kCometAnswers) + std::string(kMinorPlanetAnswers),
       "\n\n\n Reading data for C/1995O1... \n Enter Designation for C/1995O1:  Enter Absolute "
       "Magnitude: "
       " Enter Magnitude Coefficient (<ENTER> for 10.0):  Creating C1995O1.ELM...\n"
       "kelvane: C1995O1.ELM: can not write the ELM file: File too large\n"},
  };
  for (const Case& c : cases) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf(c.input), c.contents);
    std::vector<std::string> command = {
        "sh", "-c", "{ (ulimit -f 0 && exec \"$@\") 2>&1; echo \"status $?\"; } | cat", "sh"};
    for (const std::string& word : testkit::KelvaneCommand({c.input})) command.push_back(word);
    RunResult run = testkit::RunCommand(command, c.answers, dir.path());
    EXPECT_EQ(testkit::MaskedTimes(run.out),
              c.console + testkit::Summary(c.input, {.failed = 1}) + "status 1\n")
        << c.input;
    EXPECT_EQ(Outputs(dir, c.input), Files{}) << c.input;
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define KELVANE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELVANE_SANITIZED 1
#endif
#endif

// Runs under a limit of their address space (ulimit -v): one whose --prune cannot start
// the thread that lists the directory (its stack alone is 8 MiB) lists it after the
// conversion instead; one whose list of names for --only does not fit ends with one line
// and the status 1. Never an abort (status 134, no summary), and the ELM files left are
// whole. The fault guarded: std::system_error and std::bad_alloc ending the run uncaught.
TEST(Driver, RunOutOfMemoryEndsWithOneLine) {
  KELVANE_POSIX_ONLY("ulimit -v in a POSIX shell");
  KELVANE_NATIVE_ONLY();
#ifdef KELVANE_SANITIZED
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#else
  std::string names;  // 12 MB of names, which the selection holds many times over
  for (int k = 0; k < 1'500'000; ++k) names.append(std::to_string(10'000'000 + k)).push_back('\n');
  struct Case {
    const char* options;
    int kib;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // -q: a run that went well says nothing.
      {"--prune --max-prune all", 12000, 0, ""},
      {"--only @names.txt", 40000, 1,
       "kelvane: MPCORB.DAT: the run stops: not enough memory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), kCeres + "\n" + kVesta + "\n");
    WriteFileBytes(dir.PathOf("names.txt"), names);
    std::filesystem::create_directory(dir.PathOf("out"));
    const RunResult run = testkit::RunCommand(
        {"sh", "-c", "ulimit -v $1 && exec \"$2\" -q $3 -o out MPCORB.DAT", "sh",
         std::to_string(c.kib), KELVANE_EXE, c.options},
        std::nullopt, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(testkit::MaskedTimes(run.err), c.err);
    for (const auto& entry : std::filesystem::directory_iterator(dir.PathOf("out"))) {
      if (entry.path().filename() == ".kelvane-lock") continue;
      EXPECT_TRUE(ReadFileBytes(entry.path().string()).ends_with("\r\n")) << entry.path();
    }
  }
#endif
}

}  // namespace
}  // namespace kelvane
