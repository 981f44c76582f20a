// What the real program does to the disk it writes on: files in the way of an ELM file
// (links, FIFOs, the input itself), a failing write over an old file, and a run killed
// while it replaces the files of an earlier one.

#include <gtest/gtest.h>

#include "text/testing/posix_only.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/output_directory.h"
#include "text/testing/native_only.h"
#include "text/testing/run_kelvane.h"
#include "text/testing/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunCommand;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using Files = std::map<std::string, std::string>;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";
const std::string kComets = KELVANE_TESTDATA "/cometels/skychart-Cometsample-2019-10-13.dat";
const std::string kBlocks = KELVANE_TESTDATA "/blocks/starjs-C2010X1-Elenin.txt";

// The regular files in the current directory but the input, with their bytes. A hidden
// file is no ELM file: the writer's staging file, which a kill may leave behind.
Files ElmFiles(const std::string& input) {
  Files files;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != input && name[0] != '.' && entry.is_regular_file() && !entry.is_symlink()) {
      files[name] = ReadFileBytes(name);
    }
  }
  return files;
}

// A shell script run with "$K" the kelvane executable, in cwd.
RunResult Shell(const std::string& script, const std::string& cwd) {
  return RunCommand({"sh", "-c", "K=\"$1\"; " + script, "sh", KELVANE_EXE}, std::nullopt, cwd);
}

struct Input {
  const char* name;  // the input's name in the directory: it chooses the reader
  std::string source;
  const char* answers;
  const char* first_elm;  // the name of the first ELM file the input gives
};

const Input kInputs[] = {
    {"MPCORB.DAT", kMpcorb, "", "00001"},
    {"CometEls.txt", kComets, "", nullptr},
    {"comets.txt", kBlocks, "2010 X1\n10.0\n\n", "C2010X1.ELM"},
};

// What the input gives in an empty directory.
[[maybe_unused]] Files FreshConversion(const Input& in) {
  ScopedTempDir dir;
  WriteFileBytes(in.name, ReadFileBytes(in.source));
  RunResult run = RunKelvane({in.name}, in.answers, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return ElmFiles(in.name);
}

// Whatever stands at an output name that is not a regular file of the directory, or is
// the input itself, is refused with a message and left exactly as it was; every other
// object is converted and the run ends with status 1.
TEST(output_safety, refuses_links_fifos_and_the_input_and_leaves_them_alone) {
  KELVANE_POSIX_ONLY("FIFOs and symbolic links");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  struct Trap {
    const char* what;
    const char* reason;
    void (*make)(const std::string& name, const std::string& input);
  };
  const Trap traps[] = {
      {"a link to a file outside", "it is a symbolic link",
       [](const std::string& name, const std::string&) {
         WriteFileBytes("../outside", "outside\n");
         fs::create_symlink("../outside", name);
       }},
      {"a dangling link", "it is a symbolic link",
       [](const std::string& name, const std::string&) {
         fs::create_symlink("../nowhere", name);
       }},
      {"a FIFO, which must not block the run", "it is not a regular file",
       [](const std::string& name, const std::string&) {
         ASSERT_EQ(::mkfifo(name.c_str(), 0666), 0);
       }},
      {"a hard link to the input", "it is the input file",
       [](const std::string& name, const std::string& input) {
         fs::create_hard_link(input, name);
       }},
      {"a symbolic link to the input", "it is the input file",
       [](const std::string& name, const std::string& input) {
         fs::create_symlink(input, name);
       }},
  };
  for (const Input& in : kInputs) {
    const Files fresh = FreshConversion(in);
    ASSERT_FALSE(fresh.empty());
    const std::string blocked = in.first_elm ? in.first_elm : fresh.begin()->first;
    for (const Trap& trap : traps) {
      SCOPED_TRACE(std::string(in.name) + ", " + trap.what);
      ScopedTempDir outer;
      fs::create_directory("run");
      fs::current_path("run");
      const std::string input = ReadFileBytes(in.source);
      WriteFileBytes(in.name, input);
      trap.make(blocked, in.name);
      const auto before = fs::symlink_status(blocked).type();

      RunResult run = RunKelvane({in.name}, in.answers, outer.path() + "/run");
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find(" Can not create ELM file " + blocked + ": " + trap.reason + "\n"),
                std::string::npos)
          << run.err;
      EXPECT_EQ(ReadFileBytes(in.name), input);
      EXPECT_EQ(fs::symlink_status(blocked).type(), before);
      if (fs::exists("../outside")) {
        EXPECT_EQ(ReadFileBytes("../outside"), "outside\n");
      }
      EXPECT_FALSE(fs::exists("../nowhere"));
      Files expected = fresh;
      expected.erase(blocked);
      Files got = ElmFiles(in.name);
      got.erase(blocked);  // a hard link to the input is a regular file
      EXPECT_EQ(got, expected);
    }
  }
#endif
}

// A write that fails (here a file-size limit of 0) keeps the old file as it was, whether
// the new line would go over it in place or replace it as a new file.
TEST(output_safety, failed_write_keeps_the_old_file) {
  KELVANE_NATIVE_ONLY();
  const std::string database = ReadFileBytes(kMpcorb);
  for (const char* old : {"(1) a shorter old line\r\n",
                          "(1) a longer old line that the new one does not cover whole; the "
                          "rest would stay behind if it were written over in place ......."
                          "..........................................................\r\n"}) {
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    WriteFileBytes("MPCORB.DAT", database);
    WriteFileBytes("00001", old);
    // The limit is the child's alone; its output goes through a pipe, which it does not touch.
    RunResult run = Shell(
        "{ (ulimit -f 0 && exec \"$K\" MPCORB.DAT) 2>&1; echo \"status $?\"; } | cat", dir.path());
    EXPECT_TRUE(testkit::MaskedTimes(run.out)
                    .ends_with(" Can not write ELM file 00001: File too large\n" +
                               testkit::Summary("MPCORB.DAT", 0, 0, 0, 1) + "status 1\n"))
        << run.out;
    EXPECT_EQ(ReadFileBytes("00001"), old);
    EXPECT_EQ(ElmFiles("MPCORB.DAT").size(), 1u) << "no staging file stays";
  }
}

// The database with every line's observation count changed, so that each ELM line grows
// or shrinks against the original.
std::string NextEdition(const std::string& database) {
  std::string next;
  std::size_t k = 0;
  for (std::size_t at = 0; at < database.size();) {
    std::size_t end = database.find('\n', at);
    std::string line = database.substr(at, end - at);
    if (line.size() > 170) line.replace(117, 5, k++ % 2 ? "    7" : "98765");
    next += line + "\n";
    at = end == std::string::npos ? database.size() : end + 1;
  }
  return next;
}

// Killed at random moments while it converts a changed database over the files of the
// earlier one, a run leaves every ELM file holding either its old line or its new one,
// complete; never an empty, a torn or a two-line file.
TEST(output_safety, kill_during_a_repeat_run_leaves_only_complete_files) {
  KELVANE_NATIVE_ONLY();
  const std::string samples = std::string(KELVANE_TESTDATA) + "/../samples/MPCORB.DAT";
  const std::string first = ReadFileBytes(samples);
  const std::string second = NextEdition(first);
  Files old_lines, new_lines;
  for (auto [edition, lines] : {std::pair{&first, &old_lines}, std::pair{&second, &new_lines}}) {
    ScopedTempDir dir;
    WriteFileBytes("MPCORB.DAT", *edition);
    ASSERT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
    *lines = ElmFiles("MPCORB.DAT");
  }
  ASSERT_EQ(old_lines.size(), new_lines.size());

  for (const char* signal : {"KILL", "TERM"}) {
    ScopedTempDir dir;
    WriteFileBytes("MPCORB.DAT", first);
    ASSERT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(signal) + " round " + std::to_string(round));
      // Rounds alternate the editions, so each run replaces lines that grow or shrink.
      WriteFileBytes("MPCORB.DAT", round % 2 ? first : second);
      const int delay_ms = 3 + 11 * round;  // over the tenth of a second a run takes
      RunResult run = Shell("\"$K\" MPCORB.DAT > /dev/null & k=$!; sleep 0." +
                                std::to_string(1000 + delay_ms).substr(1) +
                                "; kill -" + signal + " $k; wait $k; echo $?",
                            dir.path());
      const int status = std::stoi(run.out);
      EXPECT_TRUE(status == 0 || status == 128 + (signal[0] == 'K' ? 9 : 15)) << status;
      const Files now = ElmFiles("MPCORB.DAT");
      EXPECT_EQ(now.size(), old_lines.size());
      for (const auto& [name, bytes] : now) {
        const bool whole = bytes == old_lines[name] || bytes == new_lines[name];
        EXPECT_TRUE(whole) << name << " holds \"" << bytes << "\"";
        if (!whole) break;
      }
    }
  }
}

// A staging file that a killed run left behind is gone after the next run, also when that
// run renames no file into place (here every file is new).
TEST(output_safety, next_run_removes_the_staging_file_a_killed_run_left) {
  ScopedTempDir dir;
  WriteFileBytes("MPCORB.DAT", ReadFileBytes(kMpcorb));
  WriteFileBytes(".kelvane-staging", "(1) the line a killed run was renaming\r\n");
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(".kelvane-staging"));
}

// Packed designations that differ in letter case only (100001 A0001 and 360001 a0001;
// 2007 TA158 and 2007 TA418) and one object twice: where the directory respects letter
// case they are four files; where it ignores case (Windows, macOS, FAT) the two losses are
// told in one line before the summary, which counts the files that are there, and the run
// ends with status 1. The exact repeat is silent either way.
TEST(output_safety, names_that_differ_in_case_only_are_never_lost_silently) {
  ScopedTempDir dir;
  const std::string database = ReadFileBytes(kMpcorb);
  const std::string ceres = database.substr(database.find("00001"), 202);
  auto line = [&](const std::string& packed) {
    std::string l = ceres;
    l.replace(0, 7, packed + std::string(7 - packed.size(), ' '));
    return l + "\n";
  };
  WriteFileBytes("MPCORB.DAT", line("A0001") + line("a0001") + line("K07TF8A") +
                                   line("K07Tf8A") + line("00433") + line("00433"));
  const bool ignores_case = platform::OutputDirectory::Open("").value->LetterCaseOfNames() ==
                            platform::LetterCase::kIgnored;
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  if (ignores_case) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              " Lost 2 objects, as the directory ignores letter case: A0001 replaced by a0001, "
              "K07TF8A by K07Tf8A; --names unpacked keeps every object\n" +
                  testkit::Summary("MPCORB.DAT", 4, 1));
    EXPECT_EQ(ElmFiles("MPCORB.DAT").size(), 3u);
  } else {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testkit::MaskedTimes(run.err), testkit::Summary("MPCORB.DAT", 6, 1));
    EXPECT_EQ(ElmFiles("MPCORB.DAT").size(), 5u);
  }
}

}  // namespace
}  // namespace kelvane
