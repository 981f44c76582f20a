// The command line under the habits of each system: "/?" anywhere and a double quote left
// in an argument by cmd's quoting, which only Windows reads as such; then, on Windows,
// through the real program as cmd starts it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

using Action = CommandLine::Action;

struct HabitCase {
  std::vector<std::string> args;
  CommandHabits habits;
  Action action;
  std::string refusal;              // for kRefused, exact
  std::vector<std::string> inputs;  // for kConvert
  const char* why;
};

const std::string kSeeHelp = "; kelvane --help lists the options";

TEST(CommandLine, HelpSwitchAndQuotesByTheSystemsHabits) {
  const std::string slip = "C:\\My Orbits\" MPCORB.DAT";
  const HabitCase cases[] = {
      {{"-o", "C:\\Orbits", "MPCORB.DAT", "/?"}, CommandHabits::kWindows, Action::kEarlierHelp,
       "", {}, "/? at the end, the Windows habit: help, nothing converted"},
      {{"-o", "C:\\Orbits", "MPCORB.DAT", "/?"}, CommandHabits::kPosix, Action::kConvert, "",
       {"MPCORB.DAT", "/?"}, "on Linux /? after the first word stays a file name"},
      {{"--", "/?"}, CommandHabits::kWindows, Action::kEarlierHelp, "", {},
       "after -- too: no Windows file is named /?"},
      {{"-o", "/?", "MPCORB.DAT"}, CommandHabits::kWindows, Action::kEarlierHelp, "", {},
       "as the value of an option"},
      {{"MPCORB.DAT", "/?", "--bogus"}, CommandHabits::kWindows, Action::kEarlierHelp, "", {},
       "as /? first: a wrong option beside it is not looked at"},
      {{"MPCORB.DAT", "/help", "-x?"}, CommandHabits::kWindows, Action::kRefused,
       "kelvane: -x: unknown option" + kSeeHelp, {},
       "only /? itself: /help is a name, and a ? in an option is no switch"},
      // -o "C:\My Orbits\" MPCORB.DAT, as cmd passes it: the \" kept the quote.
      {{"-o", slip}, CommandHabits::kWindows, Action::kRefused,
       "kelvane: " + slip +
           ": holds a double quote: a \\ before a closing quote keeps the quote; write "
           "\"C:\\My Orbits\" without the last \\" + kSeeHelp,
       {}, "the folder's closing \\\" swallowed the rest of the line"},
      {{"-o", slip}, CommandHabits::kPosix, Action::kRefused,
       "kelvane: no input file named" + kSeeHelp, {}, "on Linux a quote is a character"},
      {{"MPCORB.DAT", "\"x"}, CommandHabits::kWindows, Action::kRefused,
       "kelvane: \"x: holds a double quote: a \\ before a closing quote keeps the quote" +
           kSeeHelp,
       {}, "a quote first: no part before it to suggest"},
  };
  for (const HabitCase& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = ParseCommandLine(c.args, c.habits);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.refusal, c.refusal);
    EXPECT_EQ(line.inputs, c.inputs);
  }
}

#ifdef _WIN32
namespace fs = std::filesystem;
using testkit::RunCommandLine;
using testkit::RunResult;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// kelvane.exe started in dir with "kelvane.exe <arguments>", as cmd passes it on.
RunResult RunIn(const testkit::ScopedTempDir& dir, const std::string& arguments) {
  return RunCommandLine(KELVANE_EXE, "kelvane.exe " + arguments, std::nullopt, dir.path());
}

// The fault guarded: /? at the end converted everything, then could not open "/?".
TEST(Driver, HelpSwitchAtTheEndOfAWindowsLine) {
  testkit::ScopedTempDir dir;
  testkit::WriteFileBytes(dir.PathOf("MPCORB.DAT"), testkit::ReadFileBytes(kMpcorb));
  fs::create_directory(dir.PathOf("out"));
  const RunResult bare = RunIn(dir, "");
  const RunResult run = RunIn(dir, "-o out MPCORB.DAT /?");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, bare.out);
  EXPECT_EQ(run.err, bare.err);
  EXPECT_TRUE(fs::is_empty(dir.PathOf("out")));
}

// The fault guarded: -o "My Orbits\" took the rest of the line as the folder and said only
// that no input was named.
TEST(Driver, BackslashBeforeAClosingQuoteGetsItsHint) {
  testkit::ScopedTempDir dir;
  testkit::WriteFileBytes(dir.PathOf("MPCORB.DAT"), testkit::ReadFileBytes(kMpcorb));
  fs::create_directory(dir.PathOf("My Orbits"));
  const RunResult run = RunIn(dir, "-o \"My Orbits\\\" MPCORB.DAT");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err,
            "kelvane: My Orbits\" MPCORB.DAT: holds a double quote: a \\ before a closing quote "
            "keeps the quote; write \"My Orbits\" without the last \\" + kSeeHelp + "\n");
  EXPECT_TRUE(fs::is_empty(dir.PathOf("My Orbits")));
}
#endif

// The spellings whose next argument is a value, which Windows leaves unexpanded: every
// option with a value whole and by each prefix the parser takes for it, and nothing else.
// The faults guarded: a shortened option whose value is expanded as a pattern, and a prefix
// of two options, or of one taken only whole, counted as taking a value.
TEST(CommandLine, OptionsWithAValueInEverySpellingTheParserTakes) {
  const std::vector<std::string> spellings = OptionsWithValue();
  const auto has = [&](const char* s) {
    return std::find(spellings.begin(), spellings.end(), s) != spellings.end();
  };
  for (const char* taken : {"-o", "--output", "--ou", "--out", "--only", "--on", "--where",
                            "--w", "--format", "--f", "--names", "--n", "--max-prune"}) {
    EXPECT_TRUE(has(taken)) << taken;
    // What the list names the parser takes as an option, whatever it makes of the value.
    const std::string refusal = ParseCommandLine({taken, "x", "MPCORB.DAT"}).refusal;
    EXPECT_EQ(refusal.find("unknown option"), std::string::npos) << taken << ": " << refusal;
    EXPECT_EQ(refusal.find("ambiguous option"), std::string::npos) << taken << ": " << refusal;
    EXPECT_EQ(refusal.find("needs"), std::string::npos) << taken << ": " << refusal;
  }
  for (const char* refused : {"--o", "--max", "--max-p", "--prune", "--quiet", "--q", "-q"}) {
    EXPECT_FALSE(has(refused)) << refused;
  }
}

}  // namespace
}  // namespace kelvane
