// What the real program does when it is stopped, started oddly or run twice: signals at
// any point of a run, standard streams closed at start, a second run into a directory
// that a first run (of one input or several) is writing into and what may stand at its
// lock file, and a directory that refuses every file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "output/own_files.h"
#include "testkit/native_only.h"
#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunShell;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";
const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// Runs "$K" in dir with redirections (kelvane's arguments and streams as a shell line),
// sends it signal after delay seconds and says "<status> <milliseconds from the signal to
// the end>".
std::vector<std::string> StopAfter(const ScopedTempDir& dir, const std::string& kelvane,
                                   const char* signal, const char* delay) {
  return testkit::SplitWords(RunShell(dir.path(), kelvane + " & k=$!; sleep " + delay +
                     "; t0=$(date +%s%N); kill -" + signal +
                     " $k; wait $k; s=$?; t1=$(date +%s%N); echo $s $(( (t1 - t0) / 1000000 ))")
                   .out);
}

// Shell lines that start "$K" with redirections in the background as $k, wait until the
// file named first exists (the run has begun writing ELM files), then hold it stopped
// (SIGSTOP, until the system shows it stopped) while the lines of meanwhile run, and let it
// go on: a point inside a run that a test reaches every time, whatever the machine's speed.
std::string HeldWhile(const std::string& kelvane, const std::string& first,
                      const std::string& meanwhile) {
  return kelvane + " & k=$!; wait_for 5000 0.001 'the file " + first + "' '[ -e " + first +
         " ]'; kill -STOP $k; wait_for 5000 0.001 'the run to show stopped'"
         " \"grep -q '^[0-9]* ([^)]*) [TZ]' /proc/$k/stat\"; " +
         meanwhile + "; kill -CONT $k; wait $k; echo $?";
}

// The regular files of dir but those named in inputs and the run's own hidden ones.
std::vector<std::string> ElmNames(const ScopedTempDir& dir,
                                  const std::vector<std::string>& inputs) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.starts_with('.') &&
        std::find(inputs.begin(), inputs.end(), name) == inputs.end()) {
      names.push_back(name);
    }
  }
  return names;
}

// Ctrl-C ends the run within a tenth of a second wherever it is waiting: reading a long
// stretch of input without console output, opening a FIFO nobody writes, reading a device
// that never ends, or writing to a full pipe. The program ends by SIGINT and writes "^C";
// SIGHUP and SIGTERM end it by the same signal. (The limit checked is generous for a loaded machine.)
TEST(Driver, SignalsEndTheRunAtOnceWhereverItWaits) {
  KELVANE_NATIVE_ONLY();
  struct Case {
    const char* what;
    const char* setup;
    const char* kelvane;
    const char* signal;
    int status;
  };
  const Case cases[] = {
      {"compressed input: three orbits, then empty lines without end",
       "mkfifo MPCORB.DAT.gz; (cat three.gz; yes '' | gzip -1) > MPCORB.DAT.gz 2>/dev/null &",
       "\"$K\" MPCORB.DAT.gz > out.txt 2> err.txt", "INT", testkit::kBreakStatus},
      {"a FIFO without a writer", "mkfifo MPCORB.DAT", "\"$K\" MPCORB.DAT > out.txt", "INT", testkit::kBreakStatus},
      {"a device without end", "ln -s /dev/zero MPCORB.DAT", "\"$K\" MPCORB.DAT > out.txt",
       "INT", testkit::kBreakStatus},
      {"a full pipe to standard output",
       "cp \"$SAMPLES\"MPCORB.DAT .; mkfifo pipe; sleep 5 < pipe &",
       "\"$K\" MPCORB.DAT > pipe", "INT", testkit::kBreakStatus},
      {"hang-up at a FIFO", "mkfifo MPCORB.DAT", "\"$K\" MPCORB.DAT > out.txt", "HUP", 128 + 1},
      {"termination at a FIFO", "mkfifo MPCORB.DAT", "\"$K\" MPCORB.DAT > out.txt", "TERM",
       128 + 15},
  };
  const std::string three_orbits = [] {
    std::string text, all = ReadFileBytes(kTwelve);
    std::istringstream lines(all);
    int taken = 0;
    for (std::string line; taken < 3 && std::getline(lines, line);) {
      if (line.size() > 170) {
        text += line + "\n";
        ++taken;
      }
    }
    return text;
  }();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("three"), three_orbits);
    ASSERT_EQ(RunShell(dir.path(), "gzip -c three > three.gz").status, 0);
    const std::vector<std::string> ended =
        StopAfter(dir, std::string("SAMPLES=\"") + kSamples + "\"; " + c.setup +
                      (std::string(c.setup).ends_with("&") ? " " : "; ") + c.kelvane,
                  c.signal, "1");
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(std::stoi(ended[0]), c.status);
    EXPECT_LT(std::stoi(ended[1]), 1000) << "milliseconds from the signal to the end";
    if (c.status == testkit::kBreakStatus && fs::exists(dir.PathOf("out.txt"))) {
      const std::string out = ReadFileBytes(dir.PathOf("out.txt"));
      EXPECT_TRUE(out.ends_with("^C\n")) << out;
    }
    if (std::string(c.what).starts_with("compressed")) {
      EXPECT_EQ(ReadFileBytes(dir.PathOf("out.txt")),
                "\n\n Reading data for (1)... \n Reading data for (2)... \n"
                " Reading data for (3)... \n^C\n");
      for (const char* name : {"00001", "00002", "00003"}) {
        EXPECT_TRUE(ReadFileBytes(dir.PathOf(name)).ends_with("\r\n")) << name;
      }
    }
  }
}

// Streams closed at start are opened on the null device: the input file never becomes
// standard input (whose lines would be taken as answers) nor standard output.
TEST(Driver, ClosedStandardStreamsNeverTakeTheInputFile) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  // Lines that would be taken as answers if the file were standard input.
  WriteFileBytes(
      dir.PathOf("blocks.txt"), "C/1995 O1\r\nFROMFILE\r\n12\r\n\r\n" + [] {
        std::string b;
        for (const std::string& l : testkit::kComet) b += l + "\r\n";
        return b;
      }());
  RunResult no_input = RunShell(dir.path(), "\"$K\" blocks.txt <&- 2>&1; echo \"status $?\"");
  EXPECT_NE(no_input.out.find("kelvane: standard input: no answer: the console input has ended\n"),
            std::string::npos)
      << no_input.out;
  EXPECT_TRUE(no_input.out.ends_with("status 1\n")) << no_input.out;

  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  RunResult no_output = RunShell(dir.path(), "\"$K\" MPCORB.DAT >&- 2>&-; echo \"status $?\"");
  EXPECT_EQ(no_output.out, "status 0\n");
  EXPECT_EQ(ReadFileBytes(dir.PathOf("MPCORB.DAT")), ReadFileBytes(kTwelve));
  EXPECT_TRUE(fs::exists(dir.PathOf("00012")));
}

// A shell line that starts a first run ($f) of kelvane with the arguments first, waiting
// at the first question of its comet blocks with its answers to come on descriptor 3, and
// returns once that run holds the lock, has written itself into the lock file and shows
// its question (or has ended).
std::string HoldTheLock(const std::string& first) {
  return "mkfifo answers; \"$K\" " + first +
         " < answers > first.txt 2>&1 & f=$!; exec 3> answers;"
         " wait_for 500 0.01 'the first run to hold the lock and ask'"
         " \"{ grep -q ' ' " + std::string(kOwnFiles.lock) +
         " && grep -q 'Enter Designation' first.txt; } 2>/dev/null || ! kill -0 $f 2>/dev/null\"; ";
}
const std::string kHoldTheLock = HoldTheLock("comets.txt");
// The answers that let the first run of kHoldTheLock finish, and its status.
const std::string kReleaseTheLock =
    "printf '2010 X1\\n10\\n\\n2009 P1\\n10\\n\\n' >&3; exec 3>&-; wait $f; echo \"first $?\"";

// Writes the sample comet blocks and the twelve database lines into dir.
void WriteInputs(const ScopedTempDir& dir) {
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
}

// A second run into a directory that a first run is writing into stops at once, writes
// nothing and names the holder by its process and host; the first is not disturbed. The
// first run holds its lock while it waits at a question: its answers come through a FIFO
// only after the second run ended, so no delay decides the order.
TEST(Driver, SecondRunIntoADirectoryBeingWrittenIsRefused) {
  KELVANE_NATIVE_ONLY();
  struct Case {
    const char* reason;
    const char* first_inputs;
    int orbits;  // of the twelve in MPCORB.DAT, converted by the first run
  };
  const Case cases[] = {
      {"the first run waits at a question of its only input", "comets.txt", 0},
      {"one lock for the whole run: the first waits at a question of its second input",
       "MPCORB.DAT comets.txt", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    ScopedTempDir dir;
    WriteInputs(dir);
    const std::vector<std::string> said =
        testkit::SplitWords(RunShell(dir.path(), HoldTheLock(c.first_inputs) +
                             "\"$K\" MPCORB.DAT > second.txt 2>&1;"
                             " echo \"second $? $f $(uname -n)\";"
                             " \"$K\" -o . MPCORB.DAT 2> third.txt > /dev/null;"
                             " echo \"third $?\"; " + kReleaseTheLock)
                  .out);
    ASSERT_EQ(said.size(), 8u);
    EXPECT_EQ(said[0] + said[1] + said[4] + said[5] + said[6] + said[7], "second1third1first0");
    // The first run went on to its end as if alone.
    EXPECT_TRUE(testkit::MaskedTimes(ReadFileBytes(dir.PathOf("first.txt")))
                    .ends_with(testkit::Summary("comets.txt", {.created = 2})));
    const std::string holder = "(process " + said[2] + " on host " + said[3] + ")";
    EXPECT_EQ(ReadFileBytes(dir.PathOf("second.txt")),
              "\n\nkelvane: .: nothing written: another run of Kelvane " + holder +
                  " is writing into it\n");
    EXPECT_EQ(ReadFileBytes(dir.PathOf("third.txt")),
              "kelvane: .: nothing written: another run of Kelvane " + holder +
                  " is writing into it\n");
    // Only the first run's ELM files, in sorted order: (1) to (12), then the two comets.
    std::vector<std::string> expected = {"MPCORB.DAT", "answers",    "comets.txt",
                                         "first.txt",  "second.txt", "third.txt"};
    for (int k = 1; k <= c.orbits; ++k) {
      expected.push_back((k < 10 ? "0000" : "000") + std::to_string(k));
    }
    expected.insert(expected.end(), {"C2009P1.ELM", "C2010X1.ELM"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Files(), expected);
  }
}

// A second run of another user who may write into the directory is refused as well: the
// lock is the file's, whoever holds it. (Run as root, which may become that user.) Made
// under umask 0, the lock file is still writable by its owner and group only, so no other
// user can take or hold it; the second run, which may not even read it, says that it may
// not take the lock file and writes nothing. The fault guarded: a world-writable lock file,
// which any local user could hold to keep every run out.
TEST(Driver, SecondRunOfAnotherUserIsRefused) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  WriteInputs(dir);
  fs::permissions(dir.path(), fs::perms::all);
  if (RunShell(dir.path(), "[ \"$(id -u)\" = 0 ] && command -v setpriv").status != 0) {
    GTEST_SKIP() << "needs root and setpriv to run as another user";
  }
  const std::vector<std::string> said = testkit::SplitWords(
      RunShell(dir.path(),
            "umask 0; " + kHoldTheLock +
                "setpriv --reuid=65534 --regid=65534 --clear-groups \"$K\" MPCORB.DAT > second.txt"
                " 2>&1; echo \"second $? $(stat -c %a .kelvane-lock)\"; " +
                kReleaseTheLock)
          .out);
  ASSERT_EQ(said.size(), 5u);
  EXPECT_EQ(said[0] + said[1] + said[3] + said[4], "second1first0");
  EXPECT_EQ(said[2], "660");  // the directory is its group's to write: the group's too
  EXPECT_EQ(ReadFileBytes(dir.PathOf("second.txt")),
            "\n\nkelvane: .: nothing written: its lock file .kelvane-lock can not be taken: "
            "Permission denied\n");
  EXPECT_FALSE(fs::exists(dir.PathOf("00001")));
}

// The lock is the lock file's alone: a flock on the directory or on the lock file, which
// any user who may read them can take, keeps no run out; and a lock file that a killed
// run left behind, naming a process that is gone, does not either.
TEST(Driver, OnlyALiveRunKeepsOutAnother) {
  KELVANE_NATIVE_ONLY();
  const struct {
    const char* what;
    std::string script;
  } cases[] = {
      {"flock on the directory", "flock -n . \"$K\" MPCORB.DAT > /dev/null; echo $?"},
      {"flock on the lock file",
       ": > .kelvane-lock; flock -n .kelvane-lock \"$K\" MPCORB.DAT > /dev/null; echo $?"},
      {"lock file of a killed run",
       kHoldTheLock + "kill -KILL $f; wait $f; \"$K\" MPCORB.DAT > /dev/null; echo $?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteInputs(dir);
    const RunResult run = RunShell(dir.path(), c.script);
    EXPECT_EQ(run.out, "0\n") << run.err;
    EXPECT_EQ(ReadFileBytes(dir.PathOf("00012")).size(), ReadFileBytes(dir.PathOf("00001")).size());
    EXPECT_TRUE(fs::is_regular_file(dir.PathOf(".kelvane-lock"))) << "the lock file stays";
  }
}

// A lock file that a run may not use as it stands is replaced by a fresh one (made under
// another name, then renamed over it), which the run locks: one with another name (a
// directory copied by cp -al, a file linked in), one this run may not write. The faults
// guarded: every run into either copy of a cp -al refused for good; an unwritable lock file
// in a writable directory ending the run at its first ELM file without naming it; a lock
// file made under umask 0 writable by every user.
TEST(Driver, LockFileThatCannotServeIsReplaced) {
  KELVANE_NATIVE_ONLY();
  const bool as_root =
      RunShell(".", "[ \"$(id -u)\" = 0 ] && command -v setpriv").status == 0;
  const struct {
    const char* what;
    const char* script;
    std::string out;
    bool needs_root;
  } cases[] = {
      {"a directory and its cp -al copy",
       "\"$K\" -q MPCORB.DAT; cp -al . ../copy && \"$K\" -q -o ../copy MPCORB.DAT; echo $?;"
       " \"$K\" -q MPCORB.DAT; echo $?; stat -c %h .kelvane-lock ../copy/.kelvane-lock;"
       " rm -r ../copy",
       "0\n0\n1\n1\n", false},
      {"a file linked in", "ln outside .kelvane-lock; \"$K\" -q MPCORB.DAT; echo $?;"
                           " stat -c %h outside .kelvane-lock",
       "0\n1\n1\n", false},
      {"made under umask 0", "chmod 755 .; umask 0; \"$K\" -q MPCORB.DAT; echo $?;"
                             " stat -c %a .kelvane-lock",
       "0\n600\n", false},
      {"one the run may not write, of another user",
       "chmod 755 ..; chmod 777 .; echo 'process 1 on host x' > .kelvane-lock;"
       " chmod 644 .kelvane-lock;"
       " setpriv --reuid=4242 --regid=4242 --clear-groups \"$K\" -q MPCORB.DAT; echo $?;"
       " stat -c '%u %a' .kelvane-lock",
       "0\n4242 660\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && !as_root) continue;  // runs as root, which may become another user
    ScopedTempDir outer;  // the copy goes beside run
    fs::create_directory(outer.PathOf("run"));
    WriteFileBytes(outer.PathOf("run/MPCORB.DAT"), ReadFileBytes(kTwelve));
    WriteFileBytes(outer.PathOf("run/outside"), "a file of the user's\n");
    const RunResult run = RunShell(outer.PathOf("run"), c.script);
    EXPECT_EQ(run.out, c.out) << run.err;
    EXPECT_EQ(run.err.find("nothing written"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("can not"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(outer.PathOf("run/outside")), "a file of the user's\n");
    EXPECT_TRUE(fs::exists(outer.PathOf("run/00012")));
  }
}

// Something other than a plain file at the lock file's name is never written through or
// into: the run says so and writes nothing.
TEST(Driver, LockFileThatIsNoPlainFileIsRefused) {
  KELVANE_NATIVE_ONLY();
  const struct {
    const char* setup;
    const char* why;
  } cases[] = {
      {"ln -s outside .kelvane-lock", "it is a link"},
      {"ln -s nowhere .kelvane-lock", "it is a link"},
      {"mkdir .kelvane-lock", "Is a directory"},
      {"mkfifo .kelvane-lock", "it is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setup);
    ScopedTempDir dir;
    WriteInputs(dir);
    WriteFileBytes(dir.PathOf("outside"), "a file of the user's\n");
    const RunResult run =
        RunShell(dir.path(), std::string(c.setup) + "; \"$K\" MPCORB.DAT; echo \"status $?\"");
    EXPECT_EQ(run.out, "\n\nstatus 1\n");
    EXPECT_EQ(run.err, std::string("kelvane: .: nothing written: its lock file "
                                   ".kelvane-lock can not be taken: ") +
                           c.why + "\n");
    EXPECT_EQ(ReadFileBytes(dir.PathOf("outside")), "a file of the user's\n");
    EXPECT_FALSE(fs::exists(dir.PathOf("nowhere")));
    EXPECT_FALSE(fs::exists(dir.PathOf("00001")));
  }
}

// A directory on a read-only file system takes no lock file, and no ELM file either: the
// run goes on without the lock and meets the directory's refusal at its first file, as
// every unwritable directory does; also where a lock file of an earlier run is there.
// (Needs a mount of its own: a user and mount namespace, where the system gives one.)
TEST(Driver, ReadOnlyDirectoryRefusesTheFirstFileNotTheLock) {
  KELVANE_NATIVE_ONLY();
  for (const char* lock_file : {"", ": > ro/.kelvane-lock;"}) {
    SCOPED_TRACE(lock_file);
    ScopedTempDir dir;
    WriteInputs(dir);
    fs::create_directory(dir.PathOf("ro"));
    const RunResult run = RunShell(dir.path(),
        "K=\"$K\" unshare -rm sh -c 'mount -t tmpfs tmpfs ro 2>/dev/null || exit 77; " +
        std::string(lock_file) +
        " cp MPCORB.DAT ro/ && mount -o remount,ro ro && cd ro && \"$K\" MPCORB.DAT > /dev/null;"
        " echo \"status $?\"' 2>&1");
    if (run.status != 0) GTEST_SKIP() << "no mount namespace here: " << run.out;
    EXPECT_EQ(testkit::MaskedTimes(run.out),
              "kelvane: 00001: can not create the ELM file: Read-only file system; the directory "
              "takes no "
              "ELM file, the run stops\n" +
                  testkit::Summary("MPCORB.DAT", {.failed = 1}) + "status 1\n");
  }
}

// The output directory removed during the run (while the dialogue waits for its first
// answers): the first file it refuses is reported, once, with the reason, and the run ends
// with status 1 rather than going on with one message per object.
TEST(Driver, DirectoryThatRefusesEveryFileStopsTheRunAtTheFirst) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  fs::create_directory(dir.PathOf("out"));
  WriteFileBytes(dir.PathOf("out/comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  RunResult run = RunShell(dir.path(),
      "cd out && { (sleep 0.6; printf '2010 X1\\n10\\n\\n2009 P1\\n10\\n\\n') |"
      " \"$K\" comets.txt > ../log 2> ../err & k=$!; cd ..; sleep 0.2; rm -rf out;"
      " wait $k; echo \"status $?\"; }");
  EXPECT_EQ(run.out, "status 1\n");
  EXPECT_EQ(
      testkit::MaskedTimes(ReadFileBytes(dir.PathOf("err"))),
      "kelvane: C2010X1.ELM: can not create the ELM file: No such file or directory; the directory "
      "takes no ELM file, the run stops\n" +
          testkit::Summary("comets.txt", {.failed = 1}));
  EXPECT_EQ(ReadFileBytes(dir.PathOf("log")).find("C/2009P1"), std::string::npos)
      << "no second question";
}

// A stop request is looked at after every ELM file, also with -q and nothing on the
// console: a run held at a random file, asked to stop and let go writes at most the file it
// was writing, not the rest of the 64 KiB block it had read (on a file system that takes
// 10 ms an open, that rest took seconds).
TEST(Driver, StopRequestIsSeenBetweenAnyTwoElmFiles) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kSamples + "MPCORB.DAT"));
  const RunResult run = RunShell(
      dir.path(),
      HeldWhile(
          "\"$K\" -q MPCORB.DAT > out.txt 2> err.txt", "00001",
          "ls | grep -Evc '^(MPCORB.DAT|out.txt|err.txt|held.txt)$' > held.txt; kill -INT $k"));
  EXPECT_EQ(run.out, std::to_string(testkit::kBreakStatus) + "\n");
  const std::size_t held = std::stoul(ReadFileBytes(dir.PathOf("held.txt")));
  const std::size_t written =
      ElmNames(dir, {"MPCORB.DAT", "out.txt", "err.txt", "held.txt"}).size();
  EXPECT_GE(written, held);
  EXPECT_LE(written, held + 1) << "ELM files written after the stop request";
  EXPECT_EQ(ReadFileBytes(dir.PathOf("out.txt")), "^C\n");  // -q: no empty lines before
}

// A compressed database rewritten in place after its check, while its text is read the
// second time (as a download into the same name does): the input ends at the next read of
// the file with a message and status 1, and every ELM file written holds the line of the
// database as it was, none from the new bytes read as if they were the old ones.
TEST(Driver, CompressedInputThatChangesAfterItsCheckEnds) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  fs::create_directory(dir.PathOf("reference"));
  WriteFileBytes(dir.PathOf("reference/MPCORB.DAT"), ReadFileBytes(kSamples + "MPCORB.DAT"));
  ASSERT_EQ(testkit::RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.PathOf("reference")).status,
            0);
  // Twenty copies: the run is far from its end when it is held at its first file.
  const RunResult run = RunShell(dir.path(), "for i in $(seq 20); do cat \"" + kSamples +
                                       "MPCORB.DAT\"; done | gzip -1 > MPCORB.DAT.gz;"
                                       " gzip -1 < \"" +
                                       kTwelve + "\" > other.gz; " +
                                       HeldWhile("\"$K\" -q MPCORB.DAT.gz > out.txt 2> err.txt",
                                                 "00001", "cat other.gz > MPCORB.DAT.gz"));
  EXPECT_EQ(run.out, "1\n");
  const std::string err = ReadFileBytes(dir.PathOf("err.txt"));
  EXPECT_TRUE(
      err.starts_with("kelvane: MPCORB.DAT.gz: can not read: it changed while it was read\n"))
      << err;
  EXPECT_NE(err.find(" 0 skipped, 0 failed in "), std::string::npos) << err;
  const std::vector<std::string> written =
      ElmNames(dir, {"MPCORB.DAT.gz", "other.gz", "out.txt", "err.txt"});
  EXPECT_FALSE(written.empty());
  for (const std::string& name : written) {
    ASSERT_TRUE(fs::exists(dir.PathOf("reference/" + name)))
        << name << ": not an object of the database";
    EXPECT_EQ(ReadFileBytes(dir.PathOf(name)), ReadFileBytes(dir.PathOf("reference/" + name)))
        << name;
  }
}

}  // namespace
}  // namespace kelvane
