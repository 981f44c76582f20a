// Command lines as a user types them on a first day, through the real program: options
// anywhere among the inputs, grouped and attached values, "--" and "-", and every wrong
// line refused with status 2 before a file is read or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/own_files.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::MaskedTimes;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::Summary;
using testkit::WriteFileBytes;

const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";
const std::string kSeeHelp = "; kelvane --help lists the options\n";

// The number of ELM files in dir: its regular files but the database and the lock file.
std::size_t ElmCount(const std::string& dir) {
  std::size_t count = 0;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != "MPCORB.DAT" && name != kOwnFiles.lock) {
      ++count;
    }
  }
  return count;
}

struct Case {
  std::vector<std::string> args;
  int status;
  std::string out;  // standard output, whole or its start (see whole)
  bool whole;
  std::string err;     // exact, times masked
  std::size_t here;    // ELM files written into the current directory
  std::size_t in_out;  // ELM files written into out
  const char* why;
};

// Every row runs in a directory that holds MPCORB.DAT (twelve objects) and an empty
// directory out, so that a line taken wrongly shows as files written.
TEST(Driver, OptionsAnywhereAndWrongLinesRefusedBeforeAnything) {
  const std::string ceres = "\n\n Reading data for (1)... \n";
  const std::string one = Summary("MPCORB.DAT", {.created = 1, .met = 12});
  const std::string twelve = Summary("MPCORB.DAT", {.created = 12});
  const Case cases[] = {
      // Options after the input hold for it: nothing lands where it was not asked for.
      {{"MPCORB.DAT", "--only", "Ceres"}, 0, ceres, true, one, 1, 0,
       "--only after the input selects, it is no input"},
      {{"MPCORB.DAT", "-o", "out"}, 0, "\n\n Reading data for ", false, twelve, 0, 12,
       "-o after the input writes into out"},
      {{"MPCORB.DAT", "--only=Ceres", "--output=out"}, 0, ceres, true, one, 0, 1,
       "long options with their values after ="},
      // Quiet, a run that went well has no summary.
      {{"-qo", "out", "MPCORB.DAT"}, 0, "", true, "", 0, 12,
       "-q grouped with -o and its value"},
      {{"-qoout", "MPCORB.DAT"}, 0, "", true, "", 0, 12,
       "the value attached to a group"},
      {{"-oout", "MPCORB.DAT", "-q"}, 0, "", true, "", 0, 12,
       "-oDIR, and -q at the end"},
      {{"-q", "--format", "database", "-o", "out", "-"}, 0, "", true, "", 0, 12,
       "- is standard input"},
      {{"MPCORB.DAT", "--help"}, 0, "Usage: kelvane", false, "", 0, 0,
       "--help after the input"},
      {{"MPCORB.DAT", "-qh"}, 0, "Usage: kelvane", false, "", 0, 0, "-h in a group"},
      {{"MPCORB.DAT", "--version"}, 0, "kelvane 2.0\n", false, "", 0, 0,
       "--version after the input"},
      // A long option by any prefix that begins no other, as GNU tools take them; the
      // messages name it whole.
      {{"MPCORB.DAT", "--out", "out"}, 0, "\n\n Reading data for ", false, twelve, 0, 12,
       "--out for --output"},
      {{"--qui", "--ou=out", "--on", "Ceres", "MPCORB.DAT"}, 0, "", true, "", 0, 1,
       "--qui, --ou=DIR and --on"},
      {{"MPCORB.DAT", "--form"}, 2, "", true, "kelvane: --format: needs a format" + kSeeHelp, 0,
       0, "a prefix without its value"},
      {{"MPCORB.DAT", "--o", "out"}, 2, "", true,
       "kelvane: --o: ambiguous option: it begins --output and --only" + kSeeHelp, 0, 0,
       "a prefix of two options"},
      // The options that remove files are taken only whole.
      {{"MPCORB.DAT", "--prun"}, 2, "", true,
       "kelvane: --prun: unknown option (did you mean --prune? it is taken only written out "
       "whole)" + kSeeHelp,
       0, 0, "--prun is no --prune"},
      {{"MPCORB.DAT", "--pr", "--dry"}, 2, "", true,
       "kelvane: --pr: unknown option (did you mean --prune? it is taken only written out "
       "whole)" + kSeeHelp,
       0, 0, "nor is --pr"},
      // One edit or one swap of neighbours from an option: that option is named.
      {{"MPCORB.DAT", "--ouptut", "out"}, 2, "", true,
       "kelvane: --ouptut: unknown option (did you mean --output?)" + kSeeHelp, 0, 0,
       "two letters swapped"},
      {{"--quite", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --quite: unknown option (did you mean --quiet?)" + kSeeHelp, 0, 0,
       "swapped at the end"},
      {{"--onlyy=Ceres", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --onlyy: unknown option (did you mean --only?)" + kSeeHelp, 0, 0,
       "a letter too many, with a value"},
      {{"--sycn", "--nmes", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --sycn: unknown option (did you mean --sync?)" + kSeeHelp, 0, 0,
       "the first wrong option is told"},
      {{"--verison", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --verison: unknown option (did you mean --version?)" + kSeeHelp, 0, 0,
       "swapped in the middle"},
      {{"--ouptu", "out", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --ouptu: unknown option" + kSeeHelp, 0, 0, "two edits away: no hint"},
      // After "--" every argument is an input, one that looks like an option too.
      {{"-q", "-o", "out", "--", "--only"}, 1, "", true,
       "kelvane: --only: can not open: " + std::string(testkit::kNoSuchFile) + "\n", 0, 0,
       "an input named like an option after --"},
      // The first run with a mistake at its end: refused before the database.
      {{"MPCORB.DAT", "--only", "Ceres", "--bogus"}, 2, "", true,
       "kelvane: --bogus: unknown option" + kSeeHelp, 0, 0, "an unknown option after the input"},
      {{"-qx", "MPCORB.DAT"}, 2, "", true, "kelvane: -x: unknown option" + kSeeHelp, 0, 0,
       "an unknown option in a group"},
      {{"MPCORB.DAT", "-?"}, 2, "", true, "kelvane: -?: unknown option" + kSeeHelp, 0, 0,
       "-? is the earlier help only as the first argument"},
      {{"MPCORB.DAT", "-o"}, 2, "", true, "kelvane: -o: needs a directory" + kSeeHelp, 0, 0,
       "a missing value at the end"},
      {{"-o", "", "MPCORB.DAT"}, 2, "", true, "kelvane: -o: needs a directory" + kSeeHelp, 0,
       0, "an empty value"},
      {{"--output=", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --output: needs a directory" + kSeeHelp, 0, 0, "an empty value after ="},
      {{"MPCORB.DAT", "--only="}, 2, "", true,
       "kelvane: --only: needs a list of names" + kSeeHelp, 0, 0, "an empty list"},
      {{"MPCORB.DAT", "--format", "xml"}, 2, "", true,
       "kelvane: --format: unknown format \"xml\": it is database, comets or blocks" + kSeeHelp,
       0, 0, "an unknown format after the input"},
      {{"--quiet=yes", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --quiet: takes no value" + kSeeHelp, 0, 0, "a value for a switch"},
      {{"-q", "-o", "out"}, 2, "", true, "kelvane: no input file named" + kSeeHelp, 0, 0,
       "no input"},
      // A dry run alone tells what the run would write, and writes nothing.
      {{"-q", "MPCORB.DAT", "--dry-run"}, 0, "", true,
       Summary("MPCORB.DAT", {.created = 12, .dry_run = true}), 0, 0, "--dry-run alone"},
      {{"MPCORB.DAT", "--max-prune", "10"}, 2, "", true,
       "kelvane: --max-prune: goes only with --prune" + kSeeHelp, 0, 0,
       "--max-prune without --prune"},
      {{"MPCORB.DAT", "--prune", "--max-prune=5%"}, 2, "", true,
       "kelvane: --max-prune: \"5%\" is no bound: it is a count of files (0 or more) or all" +
           kSeeHelp,
       0, 0, "a bound that is no count"},
      {{"MPCORB.DAT", "--prune", "--max-prune"}, 2, "", true,
       "kelvane: --max-prune: needs a count of files or all" + kSeeHelp, 0, 0,
       "--max-prune without its bound"},
      {{"MPCORB.DAT", "--prune", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --prune: takes exactly one input, the orbit database" + kSeeHelp, 0, 0,
       "--prune with two inputs"},
      // A malformed expression of --where, named at its place before the database is read.
      {{"MPCORB.DAT", "--where", "H <= "}, 2, "", true,
       "kelvane: --where 'H <= ': a number expected after \"<=\"" + kSeeHelp, 0, 0,
       "--where without its number"},
      {{"--where", "neo", "--where=neo pha", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --where 'neo pha': \"and\" or \"or\" expected after \"neo\", not \"pha\"" +
           kSeeHelp,
       0, 0, "the second of two expressions"},
      {{"--where", "nea", "MPCORB.DAT"}, 2, "", true,
       "kelvane: --where 'nea': \"nea\" is no field or class" + kSeeHelp, 0, 0,
       "a misspelt class word"},
      {{"MPCORB.DAT", "--where="}, 2, "", true,
       "kelvane: --where: needs an expression" + kSeeHelp, 0, 0, "an empty expression"},
      {{"-", "--format", "blocks"}, 2, "", true,
       "kelvane: -: standard input is read only with --format database or --format comets, "
       "as element blocks need it for their answers" + kSeeHelp,
       0, 0, "standard input for the block reader, the format given after it"},
  };
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove_all(dir.PathOf("out"));
    fs::create_directory(dir.PathOf("out"));
    const RunResult run = RunKelvane(c.args, ReadFileBytes(kTwelve), dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.whole) {
      EXPECT_EQ(run.out, c.out);
    } else {
      EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    }
    EXPECT_EQ(MaskedTimes(run.err), c.err);
    EXPECT_EQ(ElmCount(dir.path()), c.here);
    EXPECT_EQ(ElmCount(dir.PathOf("out")), c.in_out);
    // Files written into the run's directory would change the next row's counts.
    for (const auto& entry : fs::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "MPCORB.DAT") fs::remove(entry.path());
    }
  }
}

}  // namespace
}  // namespace kelvane
