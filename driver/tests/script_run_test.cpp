// What a shell and a script see of a run: Ctrl-C at a terminal stops the shell's loop
// around it, and a pipe whose reader has gone ends it at once and quietly.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/testing/native_only.h"
#include "text/testing/run_kelvane.h"
#include "text/testing/scoped_temp_dir.h"
#ifndef _WIN32
#include "text/testing/terminal_session.h"
#endif

namespace kelvane {
namespace {

using testkit::ReadFileBytes;
using testkit::RunCommand;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";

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
