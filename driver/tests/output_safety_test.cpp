// What the real program does to the disk it writes on: files in the way of an ELM file
// (links, FIFOs, the input itself), a failing write over an old file, and a run killed
// while it replaces the files of an earlier one.

#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#endif
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/native_only.h"
#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunShell;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using Files = std::map<std::string, std::string>;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";
const std::string kComets = KELVANE_TESTDATA "/cometels/skychart-Cometsample-2019-10-13.dat";
const std::string kBlocks = KELVANE_TESTDATA "/blocks/starjs-C2010X1-Elenin.txt";

// The regular files in the directory at dir but the input, with their bytes. A hidden
// file is no ELM file: the writer's staging file, which a kill may leave behind.
Files ElmFiles(const std::string& dir, const std::string& input) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != input && name[0] != '.' && entry.is_regular_file() && !entry.is_symlink()) {
      files[name] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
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

// What the input gives in an empty directory; written, when given, takes the count of
// ELM lines written that its summary line gives.
Files FreshConversion(const Input& in, int* written = nullptr) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf(in.name), ReadFileBytes(in.source));
  RunResult run = RunKelvane({in.name}, in.answers, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  std::string summary_start = "kelvane: ";
  summary_start.append(in.name).append(": ");
  EXPECT_TRUE(run.err.starts_with(summary_start)) << run.err;
  if (written != nullptr) *written = std::atoi(run.err.c_str() + summary_start.size());
  return ElmFiles(dir.path(), in.name);
}

// Whatever stands at an output name that is not a regular file of the directory, or is
// the input itself, is refused with a message and left exactly as it was; every other
// object is converted and the run ends with status 1.
TEST(Driver, RefusesLinksFifosAndTheInputAndLeavesThemAlone) {
  KELVANE_POSIX_ONLY("FIFOs and symbolic links");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  struct Trap {
    const char* what;
    const char* reason;
    // Puts the trap at name in the directory run, which holds input.
    void (*make)(const fs::path& run, const std::string& name, const std::string& input);
  };
  const Trap traps[] = {
      {"a link to a file outside", "it is a symbolic link",
       [](const fs::path& run, const std::string& name, const std::string&) {
         WriteFileBytes((run / "../outside").string(), "outside\n");
         fs::create_symlink("../outside", run / name);
       }},
      {"a dangling link", "it is a symbolic link",
       [](const fs::path& run, const std::string& name, const std::string&) {
         fs::create_symlink("../nowhere", run / name);
       }},
      {"a FIFO, which must not block the run", "it is not a regular file",
       [](const fs::path& run, const std::string& name, const std::string&) {
         ASSERT_EQ(::mkfifo((run / name).c_str(), 0666), 0);
       }},
      {"a hard link to the input", "it is the input file",
       [](const fs::path& run, const std::string& name, const std::string& input) {
         fs::create_hard_link(run / input, run / name);
       }},
      {"a symbolic link to the input", "it is the input file",
       [](const fs::path& run, const std::string& name, const std::string& input) {
         fs::create_symlink(input, run / name);
       }},
  };
  for (const Input& in : kInputs) {
    int written = 0;
    const Files fresh = FreshConversion(in, &written);
    ASSERT_FALSE(fresh.empty());
    const std::string blocked = in.first_elm ? in.first_elm : fresh.begin()->first;
    for (const Trap& trap : traps) {
      SCOPED_TRACE(std::string(in.name) + ", " + trap.what);
      ScopedTempDir outer;
      const fs::path run_dir = outer.PathOf("run");
      fs::create_directory(run_dir);
      const std::string input = ReadFileBytes(in.source);
      WriteFileBytes((run_dir / in.name).string(), input);
      trap.make(run_dir, blocked, in.name);
      const auto before = fs::symlink_status(run_dir / blocked).type();

      RunResult run = RunKelvane({in.name}, in.answers, run_dir.string());
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(testkit::MaskedTimes(run.err),
                "kelvane: " + blocked + ": can not create the ELM file: " + trap.reason + "\n" +
                    testkit::Summary(in.name, {.created = written - 1, .failed = 1}));
      EXPECT_EQ(ReadFileBytes((run_dir / in.name).string()), input);
      EXPECT_EQ(fs::symlink_status(run_dir / blocked).type(), before);
      if (fs::exists(outer.PathOf("outside"))) {
        EXPECT_EQ(ReadFileBytes(outer.PathOf("outside")), "outside\n");
      }
      EXPECT_FALSE(fs::exists(outer.PathOf("nowhere")));
      Files expected = fresh;
      expected.erase(blocked);
      Files got = ElmFiles(run_dir.string(), in.name);
      got.erase(blocked);  // a hard link to the input is a regular file
      EXPECT_EQ(got, expected);
    }
  }
#endif
}

// An older line of the ELM file whose new line is line, as long as it or longer: the
// kind of file that used to be written over in place.
std::string OlderLine(const std::string& line, std::size_t longer) {
  std::string older = line.substr(0, line.size() - 2) + std::string(longer, 'x') + "\r\n";
  constexpr std::size_t kDecimalOfTp = 33;  // a decimal of the time of perihelion
  older[kDecimalOfTp] = older[kDecimalOfTp] == '9' ? '8' : '9';
  return older;
}

// A file hard-linked at an output name (a snapshot made by cp -al, a note linked in) keeps
// its bytes under its other name, whether the new line is as long as the old or longer;
// the output name gets the new line.
TEST(Driver, FileHardLinkedAtAnOutputNameKeepsItsBytesElsewhere) {
  for (const Input& in : kInputs) {
    const Files fresh = FreshConversion(in);
    ASSERT_FALSE(fresh.empty());
    const std::string linked = in.first_elm ? in.first_elm : fresh.begin()->first;
    for (std::size_t longer : {0, 7}) {
      SCOPED_TRACE(std::string(in.name) + (longer ? ", a longer old line" : ", as long"));
      ScopedTempDir outer;
      fs::create_directory(outer.PathOf("run"));
      const std::string old = OlderLine(fresh.at(linked), longer);
      WriteFileBytes(outer.PathOf("notes"), old);
      fs::create_hard_link(outer.PathOf("notes"), outer.PathOf("run/" + linked));
      WriteFileBytes(outer.PathOf("run/" + std::string(in.name)), ReadFileBytes(in.source));

      RunResult run = RunKelvane({in.name}, in.answers, outer.PathOf("run"));
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(ReadFileBytes(outer.PathOf("notes")), old);
      EXPECT_EQ(ReadFileBytes(outer.PathOf("run/" + linked)), fresh.at(linked));
    }
  }
}

// A file at an output name that is no ELM file is refused and left as it was, for every
// reader; the other objects are written and the run ends with status 1. The database
// reader names a file after the designation's columns, so a line designated Makefile
// meets the Makefile of the directory the run writes into.
TEST(Driver, FileThatIsNoElmFileIsRefusedAndUntouched) {
  const std::string makefile = "all: kelvane\n\tcc -o kelvane main.c\n";
  const std::string readme = "Kelvane\n=======\n\nOrbital elements into ELM files.\n";
  {
    SCOPED_TRACE("a database line designated Makefile, one README");
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), "Makefile" + testkit::kCeres.substr(8) + "\nREADME  " +
                                     testkit::kCeres.substr(8) + "\n" + testkit::kVesta + "\n");
    WriteFileBytes(dir.PathOf("Makefile"), makefile);
    WriteFileBytes(dir.PathOf("README"), readme);
    RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(
        run.err.find("kelvane: Makefile: can not create the ELM file: it is not an ELM file\n"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("kelvane: README: can not create the ELM file: it is not an ELM file\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("Makefile")), makefile);
    EXPECT_EQ(ReadFileBytes(dir.PathOf("README")), readme);
    EXPECT_TRUE(fs::exists(dir.PathOf("00004")));
  }
  // Short one-line files of a user, some with 0 or 1 in column 21 (once taken for an ELM
  // line by that column alone), on the write in place and on the rename path of --sync.
  const std::string user_files[] = {
      readme,
      "example.org\n",
      "2.0.1\n",
      "ghp_A1b2C3d4E5f6G7h80xYz9ABCDEFGHIJ\n",
      "Renew the licence 1 March, the key too\r\n",
  };
  for (const Input& in : kInputs) {
    const Files fresh = FreshConversion(in);
    const std::string blocked = in.first_elm ? in.first_elm : fresh.begin()->first;
    for (const std::string& user_file : user_files) {
      // The readers share the write: the other inputs need only the README.
      if (&in != &kInputs[0] && user_file != readme) continue;
      // --sync flushes every file it writes: one user file for its path is enough.
      std::vector<bool> syncs = {false};
      if (user_file == user_files[3]) syncs.push_back(true);
      for (const bool sync : syncs) {
        SCOPED_TRACE(std::string(in.name) + ", at " + blocked + (sync ? " with --sync: " : ": ") +
                     user_file);
        ScopedTempDir dir;
        WriteFileBytes(dir.PathOf(in.name), ReadFileBytes(in.source));
        WriteFileBytes(dir.PathOf(blocked), user_file);
        std::vector<std::string> args = {in.name};
        if (sync) args.insert(args.begin(), "--sync");
        RunResult run = RunKelvane(args, in.answers, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("kelvane: " + blocked +
                               ": can not create the ELM file: it is not an ELM file\n"),
                  std::string::npos)
            << run.err;
        Files expected = fresh;
        expected[blocked] = user_file;
        EXPECT_EQ(ElmFiles(dir.path(), in.name), expected);
      }
    }
  }
}

// A second run over a read-only file system that already holds every line is up to date:
// status 0, every file unchanged. (A mount namespace of its own makes the read-only
// place; the test is skipped where the system gives none.)
TEST(Driver, ReadOnlyPlaceThatIsUpToDateIsStatusZero) {
  KELVANE_POSIX_ONLY("mount namespaces");
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kMpcorb));
  ASSERT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  const Files before = ElmFiles(dir.path(), "MPCORB.DAT");
  RunResult run = RunShell(
      dir.path(),
      "unshare -rm sh -c 'mount --bind . . && mount -o remount,ro,bind . .' 2>/dev/null || "
      "exit 99; exec unshare -rm sh -c 'mount --bind . . && mount -o remount,ro,bind . . && "
      "cd \"$PWD\" && exec \"$0\" MPCORB.DAT' \"$K\"");
  if (run.status == 99) GTEST_SKIP() << "no mount namespace here";
  EXPECT_EQ(run.status, 0) << run.err;
  const int files = static_cast<int>(before.size());
  EXPECT_EQ(testkit::MaskedTimes(run.err), testkit::Summary("MPCORB.DAT", {.unchanged = files}));
  EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT"), before);
}

// A write that fails (here a file-size limit of 0) keeps the old file as it was, whether
// the new line would go over it in place or replace it as a new file.
TEST(Driver, FailedWriteKeepsTheOldFile) {
  KELVANE_NATIVE_ONLY();
  const std::string database = ReadFileBytes(kMpcorb);
  // 00001's line of an earlier edition, shorter by its reference text or longer.
  ScopedTempDir fresh;
  WriteFileBytes(fresh.PathOf("MPCORB.DAT"), database);
  ASSERT_EQ(RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, fresh.path()).status, 0);
  const std::string line = ReadFileBytes(fresh.PathOf("00001"));
  const std::string text = line.substr(0, line.size() - 2);
  for (const std::string& old : {text.substr(0, text.size() - 10) + "\r\n",
                                 text + " and a longer tail that would stay behind\r\n"}) {
    SCOPED_TRACE(old);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), database);
    WriteFileBytes(dir.PathOf("00001"), old);
    // The limit is the child's alone; its output goes through a pipe, which it does not touch.
    RunResult run = RunShell(
        dir.path(), "{ (ulimit -f 0 && exec \"$K\" MPCORB.DAT) 2>&1; echo \"status $?\"; } | cat");
    EXPECT_TRUE(testkit::MaskedTimes(run.out).ends_with(
        "kelvane: 00001: can not write the ELM file: File too large\n" +
        testkit::Summary("MPCORB.DAT", {.failed = 1}) + "status 1\n"))
        << run.out;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00001")), old);
    EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT").size(), 1u) << "no staging file stays";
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
TEST(Driver, KillDuringARepeatRunLeavesOnlyCompleteFiles) {
  KELVANE_NATIVE_ONLY();
  const std::string samples = std::string(KELVANE_TESTDATA) + "/../samples/MPCORB.DAT";
  const std::string first = ReadFileBytes(samples);
  const std::string second = NextEdition(first);
  Files old_lines, new_lines;
  for (auto [edition, lines] : {std::pair{&first, &old_lines}, std::pair{&second, &new_lines}}) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), *edition);
    ASSERT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
    *lines = ElmFiles(dir.path(), "MPCORB.DAT");
  }
  ASSERT_EQ(old_lines.size(), new_lines.size());

  for (const char* signal : {"KILL", "TERM"}) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), first);
    ASSERT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
    for (int round = 0; round < 6; ++round) {
      SCOPED_TRACE(std::string(signal) + " round " + std::to_string(round));
      // Rounds alternate the editions, so each run replaces lines that grow or shrink.
      WriteFileBytes(dir.PathOf("MPCORB.DAT"), round % 2 ? first : second);
      const int delay_ms = 3 + 11 * round;  // over the tenth of a second a run takes
      RunResult run = RunShell(dir.path(), "\"$K\" MPCORB.DAT > /dev/null & k=$!; sleep 0." +
                                               std::to_string(1000 + delay_ms).substr(1) +
                                               "; kill -" + signal + " $k; wait $k; echo $?");
      const int status = std::stoi(run.out);
      EXPECT_TRUE(status == 0 || status == 128 + (signal[0] == 'K' ? 9 : 15)) << status;
      const Files now = ElmFiles(dir.path(), "MPCORB.DAT");
      EXPECT_EQ(now.size(), old_lines.size());
      for (const auto& [name, bytes] : now) {
        const bool whole = bytes == old_lines[name] || bytes == new_lines[name];
        EXPECT_TRUE(whole) << name << " holds \"" << bytes << "\"";
        if (!whole) break;
      }
    }
  }
}

#ifndef _WIN32
// Runs kelvane [--sync] -q MPCORB.DAT in the directory dir and kills it with SIGKILL
// after delay (it may have ended by then).
void KillRunAfter(const std::string& dir, bool sync, std::chrono::microseconds delay) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    const char* synced[] = {KELVANE_EXE, "--sync", "-q", "MPCORB.DAT", nullptr};
    const char* plain[] = {KELVANE_EXE, "-q", "MPCORB.DAT", nullptr};
    const char** args = sync ? synced : plain;
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execv(KELVANE_EXE, const_cast<char* const*>(args));
    ::_exit(127);
  }
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(delay);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE((WIFEXITED(status) && WEXITSTATUS(status) == 0) ||
              (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL));
}

// The first objects of the sample database: a --sync run of them takes some tens of
// milliseconds, so that a hundred kills at random moments take a few seconds.
std::string SmallDatabase() {
  const std::string whole =
      ReadFileBytes(std::string(KELVANE_TESTDATA) + "/../samples/MPCORB.DAT");
  std::size_t at = whole.find("\n00001 ") + 1;
  for (int k = 0; k < 40; ++k) at = whole.find('\n', at) + 1;
  return whole.substr(0, at);
}

// Each of a hundred rounds kills a run (with --sync when sync) at a random moment, up to a
// little past the time a whole run takes; then every name holds a complete line that some
// run wrote (check), never an empty, torn or mixed file.
// fresh: each round starts in a directory without ELM files.
template <typename Check>
void KillRuns(const std::string& first, const std::string& second, bool sync, bool fresh,
              Check check) {
  const std::vector<std::string> options =
      sync ? std::vector<std::string>{"--sync", "MPCORB.DAT"}
           : std::vector<std::string>{"MPCORB.DAT"};
  Files old_lines, new_lines;
  for (auto [edition, lines] : {std::pair{&first, &old_lines}, std::pair{&second, &new_lines}}) {
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), *edition);
    ASSERT_EQ(RunKelvane(options, std::nullopt, dir.path()).status, 0);
    *lines = ElmFiles(dir.path(), "MPCORB.DAT");
  }
  ScopedTempDir dir;
  const auto start = std::chrono::steady_clock::now();
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), first);
  ASSERT_EQ(RunKelvane(options, std::nullopt, dir.path()).status, 0);
  const auto whole_run = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
  std::mt19937 random(23);
  std::uniform_int_distribution<std::int64_t> moment(0, whole_run.count() * 6 / 5);
  for (int round = 0; round < 100; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string& edition = round % 2 ? first : second;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), edition);
    if (fresh) {
      for (const auto& [name, bytes] : ElmFiles(dir.path(), "MPCORB.DAT")) {
        fs::remove(dir.PathOf(name));
      }
    }
    KillRunAfter(dir.path(), sync, std::chrono::microseconds(moment(random)));
    const Files now = ElmFiles(dir.path(), "MPCORB.DAT");
    if (!check(now, round % 2 ? old_lines : new_lines, round % 2 ? new_lines : old_lines)) break;
  }
  // The next run repairs whatever a kill left.
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), second);
  EXPECT_EQ(RunKelvane(options, std::nullopt, dir.path()).status, 0);
  EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT"), new_lines);
}
#endif

#ifndef _WIN32
// What a killed repeat run must leave: every object's file, each with its old line or its
// new one, whole.
bool OnlyWholeLines(const Files& now, const Files& wanted, const Files& earlier) {
  EXPECT_EQ(now.size(), wanted.size());
  for (const auto& [name, bytes] : now) {
    const bool whole = bytes == wanted.at(name) || bytes == earlier.at(name);
    EXPECT_TRUE(whole) << name << " holds \"" << bytes << "\"";
    if (!whole) return false;
  }
  return now.size() == wanted.size();
}
#endif

// Killed at random moments of repeat runs with --sync, a run leaves every ELM file with
// its old line or its new one, whole: a file is never extended in place.
TEST(Driver, SyncRunKilledDuringARepeatRunLeavesOnlyCompleteFiles) {
  KELVANE_NATIVE_ONLY();
#ifndef _WIN32
  const std::string first = SmallDatabase();
  KillRuns(first, NextEdition(first), /*sync=*/true, /*fresh=*/false, OnlyWholeLines);
#endif
}

// The same without --sync, a hundred rounds: the in-place write and the rename path each
// leave the old line or the new one, whole, whatever moment the kill comes at.
TEST(Driver, RunKilledAtRandomMomentsOfRepeatRunsLeavesOnlyCompleteFiles) {
  KELVANE_NATIVE_ONLY();
#ifndef _WIN32
  const std::string first = SmallDatabase();
  KillRuns(first, NextEdition(first), /*sync=*/false, /*fresh=*/false, OnlyWholeLines);
#endif
}

// Killed at random moments of fresh runs with --sync (each round in a directory without
// ELM files),
// a run leaves each object with its complete line or no file: never an empty one.
TEST(Driver, SyncRunKilledDuringAFreshRunLeavesNoEmptyFile) {
  KELVANE_NATIVE_ONLY();
#ifndef _WIN32
  const std::string database = SmallDatabase();
  KillRuns(database, database, /*sync=*/true, /*fresh=*/true,
           [](const Files& now, const Files& wanted, const Files&) {
             bool whole = true;
             for (const auto& [name, bytes] : now) {
               whole = wanted.count(name) == 1 && bytes == wanted.at(name);
               EXPECT_TRUE(whole) << name << " holds \"" << bytes << "\"";
               if (!whole) break;
             }
             return whole;
           });
#endif
}

// A directory planted at the staging name keeps every shorter line out: said once, as a
// failure of the directory, not once per file; the files stay as they were.
TEST(Driver, DirectoryAtTheStagingNameIsSaidOnce) {
  const Files fresh = FreshConversion(kInputs[0]);
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kMpcorb));
  Files longer;
  for (const auto& [name, line] : fresh) {
    longer[name] = OlderLine(line, 9);
    WriteFileBytes(dir.PathOf(name), longer[name]);
  }
  fs::create_directory(dir.PathOf(".kelvane-staging"));
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1);
  const std::size_t first =
      run.err.find("kelvane: 00001: can not create the ELM file: .kelvane-staging: ");
  EXPECT_NE(first, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("can not", run.err.find('\n', first)), std::string::npos) << run.err;
  EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT"), longer);
}

// A staging file that a killed run left behind is gone after the next run, also when that
// run renames no file into place (here every file is new).
TEST(Driver, NextRunRemovesTheStagingFileAKilledRunLeft) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kMpcorb));
  WriteFileBytes(dir.PathOf(".kelvane-staging"), "(1) the line a killed run was renaming\r\n");
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir.PathOf(".kelvane-staging")));
}

// Packed designations that differ in letter case only (100001 A0001 and 360001 a0001;
// 2007 TA158 and 2007 TA418) and one object twice: where the directory respects letter
// case they are four files; where it ignores case (Windows, macOS, FAT) the two losses are
// told in one line before the summary, which counts them as failed, and the run
// ends with status 1. The exact repeat is silent either way.
TEST(Driver, NamesThatDifferInCaseOnlyAreNeverLostSilently) {
  ScopedTempDir dir;
  const std::string database = ReadFileBytes(kMpcorb);
  const std::string ceres = database.substr(database.find("00001"), 202);
  auto line = [&](const std::string& packed) { return testkit::DesignatedAs(ceres, packed); };
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), line("A0001") + line("a0001") + line("K07TF8A") +
                                                line("K07Tf8A") + line("00433") + line("00433"));
  const bool ignores_case = dir.IgnoresLetterCase();
  RunResult run = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  if (ignores_case) {
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              "kelvane: MPCORB.DAT: lost 2 objects, as the directory ignores letter case: A0001 "
              "replaced by a0001, K07TF8A by K07Tf8A; --names unpacked keeps every object\n" +
                  testkit::Summary("MPCORB.DAT", {.created = 3, .unchanged = 1, .failed = 2}));
    EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT").size(), 3u);
  } else {
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              testkit::Summary("MPCORB.DAT", {.created = 5, .unchanged = 1}));
    EXPECT_EQ(ElmFiles(dir.path(), "MPCORB.DAT").size(), 5u);
  }
}

}  // namespace
}  // namespace kelvane
