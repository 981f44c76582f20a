// What a shell and a script see of a run: what -q and -v leave on standard error, Ctrl-C
// at a terminal stopping the shell's loop around it, and a pipe whose reader has gone
// ending it at once and quietly.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/native_only.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"
#ifndef _WIN32
#include "testkit/terminal_session.h"
#endif

namespace kelvane {
namespace {

using testkit::ReadFileBytes;
using testkit::RunCommand;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

namespace fs = std::filesystem;

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";
const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// A daily run over the directory out, which holds the twelve objects' files of an earlier
// run and what each row changes there: -q says nothing when all went well, and the
// summary with the failure when one failed; -v names every file written and pruned; a
// prune without -v is counted, not named file by file. The faults guarded: the summary
// and a line per pruned file on every quiet run (cron mails each day), and a quiet run
// that hides the summary of a failure.
TEST(Driver, QuietAndVerboseRunsSayWhatADailyRunNeeds) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* changed;  // a file of out given another ELM line first
    const char* planted;  // a directory put at an object's name
    const char* stale;    // an object's file put under another designation's name
    int status;
    std::string err;  // times masked
  };
  const std::string summary = "kelvane: MPCORB.DAT: 12 sets: ";
  const Case cases[] = {
      {"-q, the edition unchanged", {"-q"}, nullptr, nullptr, nullptr, 0, ""},
      {"-q with a stale file pruned", {"-q"}, nullptr, nullptr, "K19A01B", 0, ""},
      {"-q with one failure",
       {"-q"},
       nullptr,
       "00005",
       nullptr,
       1,
       "kelvane: out/00005: can not create the ELM file: it is a directory\n" + summary +
           "0 new, 0 changed, 11 unchanged, 0 skipped, 1 failed, 0 pruned in # s\n"},
      {"a prune counted in the summary, not named", {}, nullptr, nullptr, "K19A01B", 0,
       summary + "0 new, 0 changed, 12 unchanged, 0 skipped, 0 failed, 1 pruned in # s\n"},
      {"-v names what changed, what is new and what is pruned",
       {"-v"},
       "00003",
       nullptr,
       "K19A01B",
       0,
       "kelvane: out/00003: changed\nkelvane: out/K19A01B: pruned\n" + summary +
           "0 new, 1 changed, 11 unchanged, 0 skipped, 0 failed, 1 pruned in # s\n"},
      {"-q -v: the named files alone", {"-q", "-v"}, "00003", nullptr, nullptr, 0,
       "kelvane: out/00003: changed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
    fs::create_directory(dir.PathOf("out"));
    ASSERT_EQ(testkit::RunKelvane({"-q", "-o", "out", "MPCORB.DAT"}, std::nullopt, dir.path())
                  .status,
              0);
    const std::string line_of_00002 = ReadFileBytes(dir.PathOf("out/00002"));
    if (c.changed) WriteFileBytes(dir.PathOf("out/") + c.changed, line_of_00002);
    if (c.planted) {
      fs::remove(dir.PathOf("out/") + c.planted);
      fs::create_directory(dir.PathOf("out/") + c.planted);
    }
    if (c.stale) {
      std::string line = line_of_00002;  // its designation field, columns 11-20
      line.replace(10, 10, std::string(10 - std::string(c.stale).size(), ' ') + c.stale);
      WriteFileBytes(dir.PathOf("out/") + c.stale, line);
    }
    std::vector<std::string> args = c.options;
    // Any one file of twelve objects is beyond the prune's share; no bound here.
    args.insert(args.end(), {"--prune", "--max-prune", "all", "-o", "out", "MPCORB.DAT"});
    const RunResult run = testkit::RunKelvane(args, std::nullopt, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(testkit::MaskedTimes(run.err), c.err);
    if (c.stale) {
      EXPECT_FALSE(fs::exists(dir.PathOf("out/") + c.stale)) << "pruned";
    }
  }
}

#ifndef _WIN32
// The lines that a terminal shows for the bytes shown: a carriage return goes back to the
// start of the line, whose characters later ones overwrite; blanks at a line's end
// dropped.
std::vector<std::string> Screen(const std::string& shown) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : shown) {
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      std::string& line = lines.back();
      if (line.size() <= column) line.resize(column + 1, ' ');
      line[column++] = c;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

// How often text occurs in shown.
std::size_t Count(const std::string& shown, const std::string& text) {
  std::size_t count = 0;
  for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1)) {
    ++count;
  }
  return count;
}
#endif

// Ctrl-C typed at the terminal of a bash loop that runs kelvane stops the loop, as it stops
// one of other tools: bash goes on to the next run of a child that exits with a status of
// its own (the fault: status 255 let "for f in a b c" run three times), and ends itself
// when the child is ended by SIGINT. The terminal shows "^C" once, both where a question
// waits and where the status line stands (-q at a terminal).
TEST(Driver, CtrlCAtATerminalStopsTheShellLoopAroundTheRun) {
  KELVANE_NATIVE_ONLY();
#ifndef _WIN32
  struct Case {
    const char* what;
    const char* setup;   // shell lines before the loop
    const char* run;     // the loop's kelvane command, "$K" the program
    const char* waits;   // what the terminal shows once the run waits
  };
  const Case cases[] = {
      {"waiting for an answer typed at the terminal", "", "\"$K\" comets.txt",
       "Enter Designation for C/2010X1: "},
      {"-q with the status line up, reading a FIFO that never ends",
       "mkfifo MPCORB.DAT.gz; (gzip -1 < \"$S\"MPCORB.DAT; yes '' | gzip -1) > MPCORB.DAT.gz"
       " 2>/dev/null &",
       "\"$K\" -q MPCORB.DAT.gz", " objects, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
    const std::string script = std::string("K=\"$1\"; S=\"$2\"; ") + c.setup +
                               " for f in a b c; do " + c.run +
                               "; echo \"after $f: $?\"; done";
    testkit::TerminalSession session({"bash", "-c", script, "bash", KELVANE_EXE, kSamples},
                                     dir.path());
    ASSERT_TRUE(session.WaitToShow(c.waits, 10000)) << session.shown();
    session.Type("\x03");
    const std::optional<int> status = session.WaitForEnd(10000);
    ASSERT_TRUE(status) << "the loop still runs: " << session.shown();
    EXPECT_EQ(*status, 128 + 2) << "bash itself ended by SIGINT";
    const std::string shown = session.shown();
    EXPECT_EQ(shown.find("after a"), std::string::npos) << shown;
    const std::vector<std::string> screen = Screen(shown);
    std::size_t breaks = 0;
    for (const std::string& line : screen) breaks += Count(line, "^C");
    EXPECT_EQ(breaks, 1u) << shown;
    ASSERT_GE(screen.size(), 2u);
    EXPECT_TRUE(screen[screen.size() - 2].ends_with("^C")) << shown;
    EXPECT_EQ(screen.back(), "") << "the line ended after ^C";
  }
#endif
}

// A reader that goes after the first line (head -1, a pager quit) ends the run at once,
// with no message: the fault was "standard output: can not write: Broken pipe", status 1.
// Here the whole sample would take seconds to convert and print.
TEST(Driver, ClosedPipeOnStandardOutputEndsTheRunQuietly) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  const RunResult run = RunCommand(
      {"bash", "-c",
       "set -o pipefail; for i in 1 2 3 4 5 6 7 8; do cat \"$2\"MPCORB.DAT; done > big.DAT;"
       " \"$1\" --format database --names unpacked big.DAT 2> err.txt | head -1;"
       " echo \"status $? ${PIPESTATUS[0]}\"",
       "bash", KELVANE_EXE, kSamples},
      std::nullopt, dir.path());
  EXPECT_EQ(run.out, "\nstatus 141 141\n");  // 128 + SIGPIPE
  EXPECT_EQ(ReadFileBytes(dir.PathOf("err.txt")), "");
}

}  // namespace
}  // namespace kelvane
