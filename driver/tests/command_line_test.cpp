// The command line through the real program: options, several inputs, the output
// directory, the selection of objects, quiet runs, the status and summary lines, the
// format chosen by option and standard input, inputs read as what they hold, inputs that
// give no element set, and answers from a pipe that are refused.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/own_files.h"
#include "testkit/native_only.h"
#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/utf16_bytes.h"

namespace kelvane {
namespace {

// Whether a program can be run on a pseudo-terminal here (not under an emulator, not on
// Windows).
#if defined(KELVANE_EMULATOR) || defined(_WIN32)
constexpr bool kTerminals = false;
#else
constexpr bool kTerminals = true;
#endif

// Whether there is a POSIX shell to run the program in a pipe or under a resource limit.
#ifdef _WIN32
constexpr bool kPosixShell = false;
#else
constexpr bool kPosixShell = true;
#endif

namespace fs = std::filesystem;
using testkit::MaskedTimes;
using testkit::ReadFileBytes;
using testkit::RunShell;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::Summary;
using testkit::WriteFileBytes;
using Files = std::map<std::string, std::string>;

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";
const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";

// The answers samples/comets.txt asks for: C/2010 X1, then C/2009 P1.
constexpr std::string_view kCometsAnswers = "2010 X1\n10.0\n\n2009 P1\n6.5\n8\n";

// The regular files of the directory at dir but those named in inputs and the run's lock
// file, with their bytes.
Files ElmFiles(const std::string& dir, const std::vector<std::string>& inputs = {}) {
  Files files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != kOwnFiles.lock &&
        std::find(inputs.begin(), inputs.end(), name) == inputs.end()) {
      files[name] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

std::vector<std::string> Names(const Files& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

using testkit::WithColumns;

// The first line of the file at path that holds text.
std::string LineWith(const std::string& path, std::string_view text) {
  const std::string all = ReadFileBytes(path);
  const std::size_t at = all.find(text);
  const std::size_t begin = all.rfind('\n', at) + 1;
  return all.substr(begin, all.find('\n', at) - begin);
}

// The sample database and two orbit lines made from Ceres's: number 360001 (packed
// a0001) and the provisional 2019 AB1 (packed K19A01B), as the MPC writes them.
std::string SelectionDatabase() {
  const std::string ceres = LineWith(kSamples + "MPCORB.DAT", "(1) Ceres");
  const std::string high = WithColumns(WithColumns(ceres, 1, 7, "a0001"), 166, 194,
                                       "   (360001) Testname");
  const std::string provisional =
      WithColumns(WithColumns(ceres, 1, 7, "K19A01B"), 166, 194, " 2019 AB1");
  return ReadFileBytes(kSamples + "MPCORB.DAT") + "\n" + high + "\n" + provisional + "\n";
}

std::size_t Count(std::string_view text, std::string_view part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos;
       at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

// --- Options ------------------------------------------------------------------------------

TEST(Driver, HelpVersionAndRefusedOptions) {
  for (const char* help : {"--help", "-h"}) {
    RunResult run = RunKelvane({help, "--bogus", "MPCORB.DAT"});
    EXPECT_EQ(run.status, 0) << help;
    EXPECT_TRUE(run.out.starts_with("Usage: kelvane [OPTION]... INPUT...\n")) << run.out;
    for (const char* item : {"--output DIR", "--only LIST", "--where EXPR", "EXPR := ",
                             "--format KIND", "--quiet", "--sync", "--version", "Exit status",
                             "gzip"}) {
      EXPECT_NE(run.out.find(item), std::string::npos) << item;
    }
    EXPECT_EQ(run.err, "");
  }
  RunResult version = RunKelvane({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out,
            "kelvane 2.0\n"
            "Copyright (c) 2026 the Kelvane developers\n"
            "License MIT: <https://opensource.org/licenses/MIT>.\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n");

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::string see_help = "; kelvane --help lists the options\n";
  const Case cases[] = {
      {{"--bogus", "MPCORB.DAT"}, "kelvane: --bogus: unknown option" + see_help},
      {{"-x"}, "kelvane: -x: unknown option" + see_help},
      {{"-q", "--loud", "MPCORB.DAT"}, "kelvane: --loud: unknown option" + see_help},
      {{"-o"}, "kelvane: -o: needs a directory" + see_help},
      {{"--only"}, "kelvane: --only: needs a list of names" + see_help},
      {{"--format"}, "kelvane: --format: needs a format" + see_help},
      // An empty directory silently meant the current one.
      {{"-o", "", "MPCORB.DAT"}, "kelvane: -o: needs a directory" + see_help},
      {{"--output=", "MPCORB.DAT"}, "kelvane: --output: needs a directory" + see_help},
      {{"--format", "xml", "MPCORB.DAT"},
       "kelvane: --format: unknown format \"xml\": it is database, comets or blocks" + see_help},
      {{"-q"}, "kelvane: no input file named" + see_help},
      {{"-o", "out", "--"}, "kelvane: no input file named" + see_help},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    RunResult run = RunKelvane(c.args, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 2) << c.args[0];
    EXPECT_EQ(run.out, "") << c.args[0];
    EXPECT_EQ(run.err, c.message) << c.args[0];
  }
  EXPECT_TRUE(dir.Files().empty());
}

// "--" ends the options: every argument after it is an input, also one that starts
// with "-".
TEST(Driver, ArgumentsAfterTheOptionsAreInputs) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  RunResult run = RunKelvane({"-q", "--", "-q", "MPCORB.DAT", "--help"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");  // quiet: the lines on standard error tell it
  const std::string absent = ": can not open: " + std::string(testkit::kNoSuchFile) + "\n";
  // Quiet, the input that went well has no summary; the others' messages name them.
  EXPECT_EQ(run.err, "kelvane: -q" + absent + "kelvane: --help" + absent);
  EXPECT_EQ(ElmFiles(dir.path(), {"MPCORB.DAT"}).size(), 12u);
}

// --- Several inputs -----------------------------------------------------------------------

// Each input by its own reader into the one directory, the two empty lines once; an input
// that cannot be opened is reported and the next one converted; status 1 if any failed.
TEST(Driver, SeveralInputsAreConvertedInTurn) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  const std::vector<std::string> inputs = {"MPCORB.DAT", "CometEls.txt", "comets.txt"};
  // Each alone, in a directory of its own: what the run of all must add up to.
  std::string alone_out = "\n\n", alone_err;
  Files alone_files;
  for (const std::string& input : inputs) {
    ScopedTempDir own;
    WriteFileBytes(own.PathOf(input), ReadFileBytes(dir.PathOf(input)));
    RunResult run = RunKelvane({input}, kCometsAnswers, own.path());
    ASSERT_EQ(run.status, 0) << input << run.err;
    ASSERT_TRUE(run.out.starts_with("\n\n"));
    alone_out += run.out.substr(2);
    alone_err += MaskedTimes(run.err);
    for (auto& [name, bytes] : ElmFiles(own.path(), {input})) alone_files[name] = bytes;
  }
  RunResult all = RunKelvane({"MPCORB.DAT", "missing.txt", "CometEls.txt", "comets.txt"},
                             kCometsAnswers, dir.path());
  EXPECT_EQ(all.status, 1);
  const std::string missing = "Can not open input file missing.txt\n\n";
  std::string expected_out = alone_out;
  expected_out.insert(expected_out.find(" Reading data for C/1942EA"), missing);
  EXPECT_EQ(all.out, expected_out);
  // The missing input is told at once; the block file's C/2010 X1 now finds the comet
  // file's line in its ELM file, so the file counts as changed.
  std::string expected_err = alone_err;
  expected_err.replace(expected_err.find("2 sets: 2 new, 0 changed"), 24,
                       "2 sets: 1 new, 1 changed");
  EXPECT_EQ(MaskedTimes(all.err), "kelvane: missing.txt: can not open: " +
                                      std::string(testkit::kNoSuchFile) + "\n" + expected_err);
  EXPECT_EQ(ElmFiles(dir.path(), inputs), alone_files);

  RunResult again = RunKelvane(inputs, kCometsAnswers, dir.path());
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, alone_out);
}

// A failure that ends a run of one input ends a run of several: a block that does not
// decode, an ELM file that cannot be written (a file-size limit of 0 in the child). The
// inputs after it are not read, and names of --only are not looked for in them.
TEST(Driver, FailureThatEndsTheRunLeavesTheLaterInputsUnread) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("bad.txt"), "(1) Ceres\r\nnothing of a block\r\n");
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  RunResult bad = RunKelvane({"--only", "(1),1P", "bad.txt", "MPCORB.DAT"}, "1\n", dir.path());
  EXPECT_EQ(bad.status, 1);
  EXPECT_TRUE(bad.out.ends_with("\n\nError while decoding Perihelion Time for (1)\n\n")) << bad.out;
  EXPECT_EQ(MaskedTimes(bad.err),
            "kelvane: bad.txt: line 2: error while decoding Perihelion Time for (1): expected "
            "\"T yyyy Mon. dd.ddddd TT\" or \"M ddd.ddddd (2000.0)\"\n" +
                Summary("bad.txt", {.failed = 1, .met = 1}));
  if (!kPosixShell) return;  // a file-size limit

  RunResult full = RunShell(dir.path(),
      "{ (ulimit -f 0 && kelvane --only 1,1P MPCORB.DAT CometEls.txt) 2>&1;"
      " echo \"status $?\"; } | cat");
  EXPECT_EQ(MaskedTimes(full.out),
            "\n\n Reading data for (1)... \n"
            "kelvane: 00001: can not write the ELM file: "
            "File too large\n" +
                Summary("MPCORB.DAT", {.failed = 1, .met = 1}) + "status 1\n");
  EXPECT_TRUE(ElmFiles(dir.path(), {"bad.txt", "MPCORB.DAT", "CometEls.txt"}).empty());
}

// --- The output directory -----------------------------------------------------------------

TEST(Driver, OutputDirectoryTakesTheFiles) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
  const Files fresh = [] {
    ScopedTempDir own;
    WriteFileBytes(own.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
    EXPECT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, own.path()).status, 0);
    return ElmFiles(own.path(), {"MPCORB.DAT"});
  }();
  fs::create_directories(dir.PathOf("out/a"));
  fs::create_directories(dir.PathOf("out/b"));
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-o", "out/a", "MPCORB.DAT"}, {"--output=out/b", "MPCORB.DAT"}}) {
    RunResult run = RunKelvane(args, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 0) << args[0] << run.err;
    EXPECT_EQ(MaskedTimes(run.err), Summary("MPCORB.DAT", {.created = 12}));
  }
  EXPECT_EQ(ElmFiles(dir.PathOf("out/a")), fresh);
  EXPECT_EQ(ElmFiles(dir.PathOf("out/b")), fresh);
  EXPECT_EQ(ElmFiles(dir.path()), (Files{{"MPCORB.DAT", ReadFileBytes(kTwelve)}}));
}

// A directory that is not there (or no directory) is reported before any input is looked
// at: the missing input gets no message.
TEST(Driver, MissingOutputDirectoryStopsBeforeAnythingIsRead) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("a-file"), "");
  struct Case {
    std::string dir, reason;
  };
#ifdef _WIN32  // the system's own wording
  for (const Case& c : {Case{"nowhere", "The system cannot find the file specified"},
                        Case{"a-file", "Not a directory"}}) {
#else
  for (const Case& c : {Case{"nowhere", "No such file or directory"},
                        Case{"a-file", "Not a directory"}}) {
#endif
    RunResult run = RunKelvane({"-o", c.dir, "missing.txt"}, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << c.dir;
    EXPECT_EQ(run.out, "\n\n") << c.dir;
    EXPECT_EQ(run.err,
              "kelvane: " + c.dir + ": can not open the output directory: " + c.reason + "\n");
  }
  EXPECT_EQ(dir.Files(), std::vector<std::string>{"a-file"});
}

// --- The selection ------------------------------------------------------------------------

// Every form of name picks out its object from the database and the comet file, and only
// it: the other lines are passed over without a progress line, and the file written is
// the one a full run writes.
TEST(Driver, OnlyConvertsTheObjectsNamedInEveryForm) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), SelectionDatabase());
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  const std::vector<std::string> inputs = {"MPCORB.DAT", "CometEls.txt"};
  Files full;
  {
    ScopedTempDir own;
    for (const std::string& input : inputs) {
      WriteFileBytes(own.PathOf(input), ReadFileBytes(dir.PathOf(input)));
    }
    ASSERT_EQ(RunKelvane(inputs, std::nullopt, own.path()).status, 0);
    full = ElmFiles(own.path(), inputs);
  }
  struct Case {
    const char* name;
    const char* file;
    const char* progress;  // the one progress line
  };
  const Case cases[] = {
      {"00433", "00433", "(433)"},          {"433", "00433", "(433)"},
      {"(433)", "00433", "(433)"},          {"Eros", "00433", "(433)"},
      {"eros", "00433", "(433)"},           {"a0001", "a0001", "(360001)"},
      {"360001", "a0001", "(360001)"},      {"K19A01B", "K19A01B", "2019 AB1  "},
      {"2019 AB1", "K19A01B", "2019 AB1  "}, {"CJ95O010", "C1995O1.ELM", "C/1995O1"},
      {"C/1995 O1", "C1995O1.ELM", "C/1995O1"}, {"Hale-Bopp", "C1995O1.ELM", "C/1995O1"},
      {"1P", "1PH.ELM", "1P/Halley"},       {"1P/Halley", "1PH.ELM", "1P/Halley"},
      // The names the progress lines print, and the forms a user writes by hand.
      {"C/1995O1", "C1995O1.ELM", "C/1995O1"}, {"2019AB1", "K19A01B", "2019 AB1  "},
      {"1995 O1", "C1995O1.ELM", "C/1995O1"},  {"Hale Bopp", "C1995O1.ELM", "C/1995O1"},
      {"433 Eros", "00433", "(433)"},          {"(4) Vesta", "00004", "(4)"},
      {"4 Vesta", "00004", "(4)"},             {"P/Halley", "1PH.ELM", "1P/Halley"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir own;
    RunResult run = RunKelvane({"--only", c.name, dir.PathOf("MPCORB.DAT"),
                                dir.PathOf("CometEls.txt")},
                               std::nullopt, own.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\n\n Reading data for " + std::string(c.progress) + "... \n");
    const Files files = ElmFiles(own.path());
    EXPECT_EQ(Names(files), std::vector<std::string>{c.file});
    EXPECT_EQ(files.begin()->second, full[c.file]);
  }
}

// Names as people copy them from web pages, catalogues and old lists, each against the
// real lines of the sample database and comet file: the objects they mean and no other.
// The compact designations keep their meaning beside the minor planets (2019), (2026) and
// (2040) of the database; a name of a comet and a minor planet converts both and says so,
// also quiet, with status 0; an unmatched name is given the forms of the objects met that
// differ from it in letter case, blanks or punctuation only.
TEST(Driver, OnlyTakesNamesAsPeopleWriteThem) {
  ScopedTempDir dir;
  const std::string ceres = LineWith(kSamples + "MPCORB.DAT", "(1) Ceres");
  WriteFileBytes(dir.PathOf("MPCORB.DAT"),
                 SelectionDatabase() +
                     WithColumns(WithColumns(ceres, 1, 7, "K07Tf8A"), 166, 194, " 2007 TA418") +
                     "\n" + WithColumns(WithColumns(ceres, 1, 7, "PLS2040"), 166, 194, " 2040 P-L") +
                     "\n");
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  const std::string halley_both =
      "kelvane: --only: the name \"Halley\" matches a comet and a minor planet; both are "
      "converted\n";
  struct Case {
    const char* name;
    std::vector<std::string> files;
    std::string err;  // after the two summary lines
  };
  const Case cases[] = {
      {"Hale\xE2\x80\x93" "Bopp", {"C1995O1.ELM"}, ""},  // en dash
      {"Hale\xE2\x80\x94" "Bopp", {"C1995O1.ELM"}, ""},  // em dash
      {"29P/Schwassmann\xE2\x80\x93Wachmann", {"29PS.ELM"}, ""},
      {"Comet Hale-Bopp", {"C1995O1.ELM"}, ""},
      {"comet 1P/Halley", {"1PH.ELM"}, ""},
      {"Comet Halley", {"1PH.ELM"}, ""},  // a comet only, not (2688) Halley
      {"C/1995 O1 Hale-Bopp", {"C1995O1.ELM"}, ""},
      {"1P/Halley (1982 U1)", {"1PH.ELM"}, ""},
      {"(433) Eros (1898 DQ)", {"00433"}, ""},
      {"Vesta (4)", {"00004"}, ""},
      {"433Eros", {"00433"}, ""},
      {"2688Halley", {"02688"}, ""},
      {"Halley", {"02688", "1PH.ELM"}, halley_both},
      // Digits before capitals stay a designation.
      {"2040P-L", {"PLS2040"}, ""},
      {"2019AB1", {"K19A01B"}, ""},
      {"K07Tf8A", {"K07Tf8A"}, ""},
      {"2026CA620", {}, "kelvane: --only: no object matched the name \"2026CA620\"\n"},
      {"433EROS", {}, "kelvane: --only: no object matched the name \"433EROS\"\n"},
      // Near forms: letter case in a packed designation, punctuation anywhere.
      {"k07tf8a", {},
       "kelvane: --only: no object matched the name \"k07tf8a\": did you mean K07Tf8A?\n"},
      {"C1995O1", {},
       "kelvane: --only: no object matched the name \"C1995O1\": did you mean C/1995 O1?\n"},
      {"hale_bopp", {},
       "kelvane: --only: no object matched the name \"hale_bopp\": did you mean Hale-Bopp?\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directory(dir.PathOf("out"));
    // Not -q, which leaves out the summaries of inputs that went well.
    RunResult run = RunKelvane({"--only", c.name, "-o", "out", "MPCORB.DAT", "CometEls.txt"},
                               std::nullopt, dir.path());
    EXPECT_EQ(run.status, c.files.empty() ? 1 : 0);
    std::size_t comets = 0;
    for (const std::string& file : c.files) comets += file.ends_with(".ELM") ? 1 : 0;
    EXPECT_EQ(MaskedTimes(run.err),
              Summary("MPCORB.DAT",
                      {.created = static_cast<int>(c.files.size() - comets), .met = 5002}) +
                  Summary("CometEls.txt", {.created = static_cast<int>(comets), .met = 955}) +
                  c.err);
    EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))), c.files);
    fs::remove_all(dir.PathOf("out"));
  }
  // Quiet, a run that went well says nothing else, but the name of both kinds is told.
  fs::create_directory(dir.PathOf("out"));
  RunResult quiet = RunKelvane({"-q", "--only", "Halley", "-o", "out", "MPCORB.DAT", "CometEls.txt"},
                               std::nullopt, dir.path());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, halley_both);
  EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))), (std::vector<std::string>{"02688", "1PH.ELM"}));
}

// A name that matches nothing is reported at the end, and the status is 1; the names of
// a list file are taken a line each.
TEST(Driver, OnlyReportsNamesThatMatchedNothing) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), SelectionDatabase());
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  WriteFileBytes(dir.PathOf("names.txt"), "Eros\r\n 2019 AB1 \n\nC/2099 Z9\n");
  // A lone CR ends a name too; Ctrl-Z ends the list.
  WriteFileBytes(dir.PathOf("cr-names.txt"), "nothing\rEros\r\n2019 AB1\x1A" "C/2099 Z9\n");
  struct Case {
    std::string only;
    std::vector<std::string> files;
    int comets;  // of them from the comet file
    std::string unmatched;
  };
  const Case cases[] = {
      {"Eros,nothing,1P", {"00433", "1PH.ELM"}, 1, "nothing"},
      {"@names.txt", {"00433", "K19A01B"}, 0, "C/2099 Z9"},
      {"@cr-names.txt", {"00433", "K19A01B"}, 0, "nothing"},
  };
  for (const Case& c : cases) {
    fs::create_directory(dir.PathOf("out"));
    RunResult run =
        RunKelvane({"--only", c.only, "-o", "out", "MPCORB.DAT", "CometEls.txt"}, std::nullopt,
                   dir.path());
    EXPECT_EQ(run.status, 1) << c.only;
    EXPECT_TRUE(MaskedTimes(run.err).ends_with(
                    Summary("CometEls.txt", {.created = c.comets, .met = 955}) +
                                               "kelvane: --only: no object matched the name \"" +
                                               c.unmatched + "\"\n"))
        << MaskedTimes(run.err);
    EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))), c.files) << c.only;
    fs::remove_all(dir.PathOf("out"));
  }
  // A list that fails while read (here a compressed one that is cut) ends the run before
  // the first input, as one that cannot be opened does.
  WriteFileBytes(dir.PathOf("names.gz"), "\x1F\x8B");
  // A list is text of at most 16 MiB: a NUL byte or more bytes end the reading at once
  // (--only @/dev/zero read for ever). Not "nul.txt": that is the null device on Windows.
  WriteFileBytes(dir.PathOf("with-nul.txt"), std::string("Eros\n2019 AB1\0\n", 15));
  WriteFileBytes(dir.PathOf("large.txt"), std::string(16 << 20, '\n') + "Eros\n");
  WriteFileBytes(dir.PathOf("just-16-mib.txt"), std::string((16 << 20) - 5, '\n') + "Eros\n");
  // As "iconv -t utf-16le" writes it; with a byte-order mark it is read as its text.
  WriteFileBytes(dir.PathOf("utf-16.txt"),
                 testkit::Utf16(u"Eros\r\n2019 AB1\r\n", false).substr(2));
  std::vector<std::pair<std::string, std::string>> refused = {
      {"@missing.txt", "kelvane: missing.txt: can not open the list of names: " +
                           std::string(testkit::kNoSuchFile) + "\n"},
      {" , ", "kelvane: --only: names no object\n"},
      {"@names.gz", "kelvane: names.gz: can not read: the compressed data is truncated\n"},
      {"@with-nul.txt",
       "kelvane: with-nul.txt: can not use the list of names: it holds a NUL character\n"},
      {"@large.txt",
       "kelvane: large.txt: can not use the list of names: it is larger than 16 MiB\n"},
      {"@utf-16.txt",
       "kelvane: utf-16.txt: can not use the list of names: the text is in UTF-16 without a "
       "byte-order mark; save it as UTF-8 or ASCII\n"},
  };
  if (kPosixShell) {
    refused.emplace_back(
        "@/dev/zero",
        "kelvane: /dev/zero: can not use the list of names: it holds a NUL character\n");
  }
  for (const auto& [only, err] : refused) {
    RunResult run = RunKelvane({"--only", only, "MPCORB.DAT"}, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << only;
    EXPECT_EQ(run.out, "") << only;
    EXPECT_EQ(run.err, err);
  }
  EXPECT_EQ(ElmFiles(dir.path(), {"MPCORB.DAT", "CometEls.txt", "names.txt", "cr-names.txt",
                                  "names.gz", "with-nul.txt", "large.txt", "just-16-mib.txt",
                                  "utf-16.txt"}),
            Files{});
  // 16 MiB exactly is still a list.
  RunResult largest = RunKelvane({"--only", "@just-16-mib.txt", "-q", "MPCORB.DAT"},
                                 std::nullopt, dir.path());
  EXPECT_EQ(largest.status, 0) << largest.err;
  EXPECT_TRUE(fs::exists(dir.PathOf("00433")));
}

// A list file may hold comments, lines whose first character other than blanks and tabs is
// "#", and blank lines: none of them is a name, so none is reported unmatched.
TEST(Driver, OnlyListTakesCommentsAndBlankLines) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), SelectionDatabase());
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  WriteFileBytes(dir.PathOf("watch.txt"),
                 "# my observing list\r\n\r\nEros\r\n   # Hale-Bopp, for later\r\n \t#1P\r\n"
                 "  \t \r\n2019 AB1\r\n#");
  fs::create_directory(dir.PathOf("out"));
  RunResult run = RunKelvane({"--only", "@watch.txt", "-o", "out", "MPCORB.DAT", "CometEls.txt"},
                             std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MaskedTimes(run.err),
            Summary("MPCORB.DAT", {.created = 2, .met = 5000}) +
                Summary("CometEls.txt", {.met = 955}));
  EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))), (std::vector<std::string>{"00433", "K19A01B"}));
}

// The block reader asks its questions only for the blocks selected, named in any form
// (also as its own progress line prints the name); the file equals the one of a full run.
TEST(Driver, OnlyAsksForTheBlocksSelected) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  ASSERT_EQ(RunKelvane({"comets.txt"}, kCometsAnswers, dir.path()).status, 0);
  const std::string garradd = ReadFileBytes(dir.PathOf("C2009P1.ELM"));
  for (const char* name : {"Garradd", "C/2009P1", "2009 P1"}) {
    fs::create_directory(dir.PathOf("out"));
    RunResult run =
        RunKelvane({"--only", name, "-o", "out", "comets.txt"}, "2009 P1\n6.5\n8\n", dir.path());
    EXPECT_EQ(run.status, 0) << name << run.err;
    EXPECT_EQ(run.out,
              "\n\n\n Reading data for C/2009P1... \n Enter Designation for C/2009P1:  Enter "
              "Absolute Magnitude:  Enter Magnitude Coefficient (<ENTER> for 10.0):  Creating "
              "C2009P1.ELM...\n")
        << name;
    EXPECT_EQ(ElmFiles(dir.PathOf("out")), (Files{{"C2009P1.ELM", garradd}})) << name;
    fs::remove_all(dir.PathOf("out"));
  }
}

// A set without a reference takes the one the sets before it carry on: also when those are
// not selected, for the comet file (where a refused line carries none) and for blocks.
TEST(Driver, OnlyCarriesTheReferenceOfTheSetsPassedOver) {
  ScopedTempDir dir;
  const std::string comets = kSamples + "CometEls.txt";
  WriteFileBytes(dir.PathOf("CometEls.txt"),
                 LineWith(comets, "(Lagerkvist)") + "\n" +
                     WithColumns(LineWith(comets, "1P/Halley"), 31, 39, "0,571129") + "\n" +
                     LineWith(comets, "(Hale-Bopp)").substr(0, 159) + "\n");
  std::string blocks;
  for (const std::string& line : testkit::kComet) blocks += line + "\r\n";
  blocks += "\r\n";
  for (std::size_t k = 0; k + 1 < testkit::kMinorPlanet.size(); ++k) {
    blocks += testkit::kMinorPlanet[k] + "\r\n";  // all but its reference line
  }
  WriteFileBytes(dir.PathOf("blocks.txt"), blocks);
  struct Case {
    std::string input, only, answers, file, reference;
    int full_status;
  };
  const Case cases[] = {
      // Lagerkvist's reference: Halley's line, refused for its q, carries none.
      {"CometEls.txt", "Hale-Bopp", "", "C1995O1.ELM", "Ref. MPC194092", 1},
      {"blocks.txt", "Ceres", std::string(testkit::kMinorPlanetAnswers), "1.ELM",
       "Ref. example reference", 0},
  };
  for (const Case& c : cases) {
    fs::create_directory(dir.PathOf("full"));
    fs::create_directory(dir.PathOf("only"));
    RunResult full =
        RunKelvane({"-o", "full", c.input},
                   std::string(testkit::kCometAnswers) + std::string(testkit::kMinorPlanetAnswers),
                   dir.path());
    EXPECT_EQ(full.status, c.full_status) << c.input << full.err;
    RunResult only = RunKelvane({"-o", "only", "--only", c.only, c.input}, c.answers, dir.path());
    EXPECT_EQ(only.status, 0) << c.input << only.err;
    const std::string file = ReadFileBytes(dir.PathOf("full/" + c.file));
    EXPECT_TRUE(file.ends_with(" " + c.reference + "\r\n")) << file;
    EXPECT_EQ(ElmFiles(dir.PathOf("only")), (Files{{c.file, file}})) << c.input;
    fs::remove_all(dir.PathOf("full"));
    fs::remove_all(dir.PathOf("only"));
  }
}

// --- Byte-order marks -------------------------------------------------------------------

// What a run left: its status, both streams (times masked) and the files it wrote.
struct RunOutcome {
  int status;
  std::string out, err;
  Files files;
};

void ExpectSameOutcome(const RunOutcome& got, const RunOutcome& want) {
  EXPECT_EQ(got.status, want.status);
  EXPECT_EQ(got.out, want.out);
  EXPECT_EQ(got.err, want.err);
  EXPECT_EQ(got.files, want.files);
}

// A UTF-8 mark before an input, as Notepad writes it, changes nothing: the block file no
// longer gives the object name "\xEF\xBB\xBF(1)" and the hidden file ".ELM", nor the
// database a packed designation that holds the mark.
TEST(Driver, AByteOrderMarkBeforeAnInputChangesNothing) {
  std::string blocks;
  for (const std::string& line : testkit::kMinorPlanet) blocks += line + "\r\n";
  struct Case {
    std::string input, text, answers;
  };
  const Case cases[] = {
      {"ceres.txt", blocks, std::string(testkit::kMinorPlanetAnswers)},
      {"comets.txt", ReadFileBytes(kSamples + "comets.txt"), std::string(kCometsAnswers)},
      {"MPCORB.DAT", testkit::kCeres + "\n" + testkit::kVesta + "\n", ""},
      {"CometEls.txt", ReadFileBytes(kSamples + "CometEls.txt").substr(0, 2000), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<RunOutcome> outcomes;
    for (std::string_view mark : {"", "\xEF\xBB\xBF"}) {
      ScopedTempDir dir;
      WriteFileBytes(dir.PathOf(c.input), std::string(mark) + c.text);
      RunResult run = RunKelvane({c.input}, c.answers, dir.path());
      outcomes.push_back(
          {run.status, run.out, MaskedTimes(run.err), ElmFiles(dir.path(), {c.input})});
    }
    EXPECT_EQ(outcomes[0].status, 0) << outcomes[0].err;
    EXPECT_FALSE(outcomes[0].files.empty());
    ExpectSameOutcome(outcomes[1], outcomes[0]);
  }
}

using testkit::Utf16;

// A list of names with a UTF-8 mark, or in UTF-16 of either byte order, selects what the
// plain list selects, and a name beyond ASCII is reported back in UTF-8.
TEST(Driver, AListOfNamesSelectsInEveryEncoding) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), SelectionDatabase());
  WriteFileBytes(dir.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
  const std::string plain = "Eros\r\n2019 AB1\r\nHale Bopp\r\n\xC4\x8C" "apek\r\n";
  const std::u16string units = u"Eros\r\n2019 AB1\r\nHale Bopp\r\n\u010Capek\r\n";
  const std::pair<const char*, std::string> lists[] = {
      {"plain", plain},
      {"with a UTF-8 mark", "\xEF\xBB\xBF" + plain},
      {"UTF-16 little-endian", Utf16(units, false)},
      {"UTF-16 big-endian", Utf16(units, true)},
  };
  std::vector<RunOutcome> outcomes;
  for (const auto& [what, list] : lists) {
    SCOPED_TRACE(what);
    WriteFileBytes(dir.PathOf("names.txt"), list);
    fs::create_directory(dir.PathOf("out"));
    RunResult run = RunKelvane({"--only", "@names.txt", "-o", "out", "MPCORB.DAT", "CometEls.txt"},
                               std::nullopt, dir.path());
    outcomes.push_back({run.status, run.out, MaskedTimes(run.err), ElmFiles(dir.PathOf("out"))});
    fs::remove_all(dir.PathOf("out"));
  }
  EXPECT_EQ(outcomes[0].status, 1);
  EXPECT_EQ(Names(outcomes[0].files), (std::vector<std::string>{"00433", "C1995O1.ELM", "K19A01B"}));
  EXPECT_EQ(outcomes[0].err, Summary("MPCORB.DAT", {.created = 2, .met = 5000}) +
                                 Summary("CometEls.txt", {.created = 1, .met = 955}) +
                                 "kelvane: --only: no object matched the name \"\xC4\x8C"
                                 "apek\"\n");
  for (std::size_t k = 1; k < outcomes.size(); ++k) {
    SCOPED_TRACE(lists[k].first);
    ExpectSameOutcome(outcomes[k], outcomes[0]);
  }
}

// --- Quiet runs, the summary and the status line -----------------------------------------

// -q: standard output only the questions; standard error the messages, and the summary of
// an input only when it did not go well (a warning, a failure), for the failure's context.
TEST(Driver, QuietDropsTheProgressLinesAndKeepsTheMessages) {
  ScopedTempDir dir;
  std::string database = ReadFileBytes(kTwelve);
  const std::size_t ceres = database.find("00001 ");
  database.replace(ceres + 80, 11, "      0    ");  // no mean daily motion: skipped
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), database);
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  RunResult run = RunKelvane({"-q", "MPCORB.DAT", "comets.txt"}, kCometsAnswers, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out,
            "\n Enter Designation for C/2010X1:  Enter Absolute Magnitude:  Enter Magnitude "
            "Coefficient (<ENTER> for 10.0): \n Enter Designation for C/2009P1:  Enter Absolute "
            "Magnitude:  Enter Magnitude Coefficient (<ENTER> for 10.0): ");
  EXPECT_EQ(MaskedTimes(run.err),
            "kelvane: MPCORB.DAT: no ELM line for 00001: the mean daily motion \"      0    \" "
            "(columns 81-91) is 0\n" +
                Summary("MPCORB.DAT", {.created = 11, .skipped = 1}));
  EXPECT_EQ(ElmFiles(dir.path(), {"MPCORB.DAT", "comets.txt"}).size(), 13u);
}

// The summary counts the files written, those of them unchanged, and takes its time in
// seconds with two decimals.
TEST(Driver, SummaryLineEndsEveryConversion) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), ReadFileBytes(kSamples + "MPCORB.DAT"));
  RunResult first = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_TRUE(std::regex_match(first.err,
                               std::regex("kelvane: MPCORB\\.DAT: 4998 sets: 4998 new, 0 changed, 0 "
                                          "unchanged, 0 skipped, 0 failed in [0-9]+\\.[0-9]{2} s\n")))
      << first.err;
  RunResult second = RunKelvane({"MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(MaskedTimes(second.err), Summary("MPCORB.DAT", {.unchanged = 4998}));
  // Quiet, a run that went well says nothing at all: a daily run from cron mails nothing.
  RunResult quiet = RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.status, 0);
}

// The status line shows on standard error when it is a terminal and standard output is
// not, or with -q: objects done and share read, drawn over itself at most ten times a
// second and cleared before the summary. Standard output stays as it is.
TEST(Driver, StatusLineIsDrawnOnATerminalOnly) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  // Twenty copies of the sample database: long enough to be drawn a few times.
  std::string database;
  for (int k = 0; k < 20; ++k) database += ReadFileBytes(kSamples + "MPCORB.DAT");
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), database);
  const std::vector<std::string> kelvane = testkit::KelvaneCommand({"MPCORB.DAT"});
  const std::vector<std::string> quiet = testkit::KelvaneCommand({"-q", "MPCORB.DAT"});
  const std::regex drawn("\rkelvane: MPCORB\\.DAT: [0-9]+ objects, [0-9]+% read");
  const std::regex cleared(
      "\r +\rkelvane: MPCORB\\.DAT: 99960 sets: [0-9]+ new, 0 changed, [0-9]+ unchanged, "
      "0 skipped, 0 failed in ([0-9.]+) s\n$");
  const std::regex cleared_quietly("\r +\r$");  // -q: no summary after a run that went well

  struct Case {
    const char* what;
    const std::vector<std::string>& command;
    testkit::TerminalStreams streams;
    bool status_line;
  };
  const Case cases[] = {
      {"standard error a terminal, standard output a file", kelvane, {false, false, true}, true},
      {"both on the terminal, quiet", quiet, {false, true, true}, true},
      {"both on the terminal", kelvane, {false, true, true}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TerminalRun run = testkit::RunOnTerminal(c.command, c.streams, {}, dir.path());
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    const std::string& shown = run.shown;
    const auto draws = static_cast<std::size_t>(
        std::distance(std::sregex_iterator(shown.begin(), shown.end(), drawn), {}));
    std::smatch summary;
    if (c.status_line && c.command.size() > kelvane.size()) {
      EXPECT_TRUE(std::regex_search(shown, cleared_quietly)) << shown.substr(shown.size() - 300);
      EXPECT_GE(draws, 1u);
    } else if (c.status_line) {
      ASSERT_TRUE(std::regex_search(shown, summary, cleared)) << shown.substr(shown.size() - 300);
      EXPECT_GE(draws, 1u);
      EXPECT_LE(draws, 10 * std::stod(summary[1]) + 1) << "drawn more than ten times a second";
    } else {
      EXPECT_EQ(draws, 0u);
      EXPECT_EQ(shown.find('\r'), std::string::npos);
    }
    const std::string& out = c.streams.out ? shown : run.result.out;
    EXPECT_EQ(Count(out, " Reading data for "), c.command.size() > kelvane.size() ? 0 : 99960);
  }
  // Without a terminal, -q draws no status line either.
  RunResult plain = RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(plain.out, "");
  EXPECT_EQ(plain.err, "");
}

// The status line is cut one character short of the terminal's width, so that it never
// wraps onto a new line at a narrow terminal (it was cut at 79 whatever the width; the
// width unknown is the case of status_line_on_a_terminal).
TEST(Driver, StatusLineFitsTheTerminalsWidth) {
  if (!kTerminals) GTEST_SKIP() << "no pseudo-terminal here";
  ScopedTempDir dir;
  std::string database;
  for (int k = 0; k < 20; ++k) database += ReadFileBytes(kSamples + "MPCORB.DAT");
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), database);
  // "kelvane: MPCORB.DAT: 22447 objects, 22% read": wider than both.
  for (const std::size_t columns : {20u, 31u}) {
    SCOPED_TRACE(columns);
    const testkit::TerminalRun run =
        testkit::RunOnTerminal(testkit::KelvaneCommand({"-q", "MPCORB.DAT"}),
                               {false, false, true}, {}, dir.path(), static_cast<int>(columns));
    EXPECT_EQ(run.result.status, 0) << run.result.err;
    std::size_t draws = 0;
    std::string_view shown = run.shown;
    for (std::size_t cr = shown.find('\r'); cr != shown.npos; cr = shown.find('\r')) {
      shown.remove_prefix(cr + 1);
      const std::string_view drawn = shown.substr(0, shown.find('\r'));
      if (drawn.find_first_not_of(' ') == drawn.npos || drawn.find(" sets: ") != drawn.npos) {
        continue;  // the clearing, the summary line
      }
      ++draws;
      EXPECT_EQ(drawn.size(), columns - 1) << drawn;
      EXPECT_TRUE(drawn.starts_with(std::string("kelvane: MPCORB.DAT: ").substr(0, columns - 1)))
          << drawn;
    }
    EXPECT_GE(draws, 1u);
  }
}

// Bytes 0-31 and 127 of an input reach a terminal as \xHH, in the lines on standard
// output and in the messages on standard error, so that an escape sequence in a field or
// a file name cannot act there (clear the screen, retitle the window). A file or a pipe
// gets the exact bytes.
TEST(Driver, ControlBytesOfAnInputShowEscapedAtATerminal) {
  if (!kTerminals) GTEST_SKIP() << "no pseudo-terminal here";
  ScopedTempDir dir;
  const std::string hale_bopp = LineWith(kSamples + "CometEls.txt", "C/1995 O1");
  WriteFileBytes(dir.PathOf("comets.dat"),
                 WithColumns(hale_bopp, 31, 39, " 0.9\x1B[2J\x7F") + "\n");
  const std::vector<std::string> command =
      testkit::KelvaneCommand({"--format", "comets", "comets.dat", "gone\x1B]0;x\x07.txt"});
  const std::string raw_out = "Can not open input file gone\x1B]0;x\x07.txt\n";
  const std::string shown_out = "Can not open input file gone\\x1B]0;x\\x07.txt\n";
  const std::string raw_err =
      "kelvane: comets.dat: no ELM line for C/1995 O1: the perihelion distance \" 0.9\x1B[2J\x7F\"";
  const std::string shown_err =
      "kelvane: comets.dat: no ELM line for C/1995 O1: the perihelion distance \" "
      "0.9\\x1B[2J\\x7F\"";
  struct Case {
    const char* what;
    testkit::TerminalStreams streams;
    const std::string& out;
    const std::string& err;
  };
  const Case cases[] = {
      {"both on the terminal", {false, true, true}, shown_out, shown_err},
      {"standard output on the terminal", {false, true, false}, shown_out, raw_err},
      {"standard error on the terminal", {false, false, true}, raw_out, shown_err},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const testkit::TerminalRun run = testkit::RunOnTerminal(command, c.streams, {}, dir.path());
    EXPECT_EQ(run.result.status, 1) << run.result.err;
    const std::string& out = c.streams.out ? run.shown : run.result.out;
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    const std::string& err = c.streams.err ? run.shown : run.result.err;
    EXPECT_NE(err.find(c.err), std::string::npos) << err;
  }
}

// --- The format by option, and standard input -------------------------------------------

TEST(Driver, FormatOptionChoosesTheReaderAlsoForStandardInput) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("orbits.txt"), ReadFileBytes(kTwelve));
  WriteFileBytes(dir.PathOf("orbits.gz"), ReadFileBytes(kTwelve + ".gz"));
  WriteFileBytes(dir.PathOf("comets.dat"), ReadFileBytes(kSamples + "CometEls.txt"));
  const Files database = [] {
    ScopedTempDir own;
    WriteFileBytes(own.PathOf("MPCORB.DAT"), ReadFileBytes(kTwelve));
    EXPECT_EQ(RunKelvane({"MPCORB.DAT"}, std::nullopt, own.path()).status, 0);
    return ElmFiles(own.path(), {"MPCORB.DAT"});
  }();
  const Files comets = [] {
    ScopedTempDir own;
    WriteFileBytes(own.PathOf("CometEls.txt"), ReadFileBytes(kSamples + "CometEls.txt"));
    EXPECT_EQ(RunKelvane({"CometEls.txt"}, std::nullopt, own.path()).status, 0);
    return ElmFiles(own.path(), {"CometEls.txt"});
  }();
  struct Case {
    const char* what;
    std::string script;  // kelvane writing into out/
    const Files& files;
    const char* input;  // as the summary names it
  };
  const Case cases[] = {
      {"database by option", "kelvane -o out --format database orbits.txt", database,
       "orbits.txt"},
      {"comet file by option", "kelvane -o out --format=comets comets.dat", comets, "comets.dat"},
      {"database from a pipe, compressed",
       "cat orbits.gz | kelvane -o out --format database -", database, "standard input"},
      {"comet file redirected", "kelvane -o out --format comets - < comets.dat", comets,
       "standard input"},
  };
  for (const Case& c : kPosixShell ? std::span(cases) : std::span<const Case>()) {
    SCOPED_TRACE(c.what);
    fs::create_directory(dir.PathOf("out"));
    RunResult run = RunShell(dir.path(), c.script + " 2> err.txt; echo \"status $?\"");
    EXPECT_TRUE(run.out.ends_with("status 0\n")) << run.out;
    const std::string err = MaskedTimes(ReadFileBytes(dir.PathOf("err.txt")));
    EXPECT_TRUE(err.starts_with("kelvane: " + std::string(c.input) + ": ")) << err;
    EXPECT_EQ(ElmFiles(dir.PathOf("out")), c.files);
    fs::remove_all(dir.PathOf("out"));
  }
  // Element blocks need standard input for their answers.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-"}, {"--format", "blocks", "-"}, {"orbits.txt", "-"}}) {
    RunResult run = RunKelvane(args, "", dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(
        run.err,
        "kelvane: -: standard input is read only with --format database or --format comets, as "
        "element blocks need it for their answers; kelvane --help lists the "
        "options\n");
  }
  // Asked for, the block reader reads whatever it is given: no word about the format.
  RunResult blocks = RunKelvane({"--format", "blocks", "orbits.txt"}, "X\n", dir.path());
  EXPECT_EQ(blocks.status, 1);
  EXPECT_TRUE(blocks.out.starts_with("\n\n\n Reading data for MINORPLANE... \n Enter Designation"))
      << blocks.out;
}

// --- Inputs read as what they hold ---------------------------------------------------------

// What one run left in its directory: status, both streams (times masked) and the ELM files.
RunOutcome RunIn(const ScopedTempDir& dir, const std::vector<std::string>& args,
                 const std::vector<std::string>& inputs, std::string_view answers = {}) {
  RunResult run = RunKelvane(args, answers, dir.path());
  return {run.status, run.out, MaskedTimes(run.err), ElmFiles(dir.path(), inputs)};
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The first count lines of text, with their line ends.
std::string FirstLines(const std::string& text, int count) {
  std::size_t end = 0;
  for (int k = 0; k < count && end != std::string::npos; ++k) end = text.find('\n', end + 1);
  return text.substr(0, end == std::string::npos ? end : end + 1);
}

// A database or comet file that its name gives to another reader is converted as it would
// be under its own name, after one line that says so: the same standard output, files and
// summary (under the name given). Asked for by --format, a reader reads whatever it is given.
TEST(Driver, InputUnderAnotherNameIsReadAsWhatItHolds) {
  const std::string database = testkit::kCeres + "\n" + testkit::kVesta + "\n";
  struct Case {
    std::string input, bytes;
    std::string own_name;  // the name that chooses the reader of what it holds
    std::string what;      // as the line names the format
  };
  const Case cases[] = {
      {"NEA.txt", ReadFileBytes(kSamples + "MPCORB.DAT"), "MPCORB.DAT", "the orbit database"},
      {"NEA.txt", database, "MPCORB.DAT", "the orbit database"},  // without the header
      {"MPCORB-2024.DAT", ReadFileBytes(kTwelve), "MPCORB.DAT", "the orbit database"},
      {"MPCORB (1).DAT", ReadFileBytes(kTwelve + ".gz"), "MPCORB.DAT", "the orbit database"},
      {"AllCometEls.txt", ReadFileBytes(kSamples + "CometEls.txt"), "CometEls.txt",
       "the comet file"},
      // Saved under the other's name: a comet file read as the database gave minor-planet
      // files of meaningless elements.
      {"MPCORB.DAT", FirstLines(ReadFileBytes(kSamples + "CometEls.txt"), 20), "CometEls.txt",
       "the comet file"},
      {"CometEls.txt", ReadFileBytes(kTwelve), "MPCORB.DAT", "the orbit database"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input + " holding " + c.what);
    ScopedTempDir own, other;
    WriteFileBytes(own.PathOf(c.own_name), c.bytes);
    WriteFileBytes(other.PathOf(c.input), c.bytes);
    const RunOutcome want = RunIn(own, {c.own_name}, {c.own_name});
    RunOutcome got = RunIn(other, {c.input}, {c.input});
    EXPECT_EQ(want.status, 0) << want.err;
    EXPECT_FALSE(want.files.empty());
    const std::string said = "kelvane: " + c.input + ": read as " + c.what + ", by what it holds\n";
    EXPECT_TRUE(got.err.starts_with(said)) << got.err;
    got.err.erase(0, said.size());
    ExpectSameOutcome(
        got, {want.status, want.out,
              Replaced(want.err, "kelvane: " + c.own_name + ":", "kelvane: " + c.input + ":"),
              want.files});
  }

  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("NEA.txt"), database);
  // --format blocks: no look at the content; the database line is taken for a name line.
  const RunOutcome blocks = RunIn(dir, {"--format", "blocks", "NEA.txt"}, {"NEA.txt"}, "X\n");
  EXPECT_EQ(blocks.status, 1);
  EXPECT_TRUE(
      blocks.out.starts_with("\n\n\n Reading data for 00001... \n Enter Designation for 00001: "))
      << blocks.out;
  EXPECT_EQ(blocks.err.find("by what it holds"), std::string::npos) << blocks.err;
  EXPECT_EQ(blocks.files, Files{});

  // A block file whose name line is a long line of digits stays element blocks: the blank
  // columns of a database line hold digits there.
  std::string digits = std::string(200, '7') + "\r\n";
  for (std::size_t k = 1; k < testkit::kMinorPlanet.size(); ++k) {
    digits += testkit::kMinorPlanet[k] + "\r\n";
  }
  WriteFileBytes(dir.PathOf("digits.txt"), digits);
  const RunOutcome block =
      RunIn(dir, {"digits.txt"}, {"digits.txt", "NEA.txt"}, testkit::kMinorPlanetAnswers);
  EXPECT_EQ(block.status, 0) << block.err;
  EXPECT_TRUE(block.out.starts_with("\n\n\n Reading data for 7777777777... \n")) << block.out;
  EXPECT_EQ(block.err, Summary("digits.txt", {.created = 1}));

  // A FIFO is opened once: the reader chosen by its content reads on from the bytes looked
  // at, also when the first line comes in pieces.
  if (!kPosixShell) return;
  ScopedTempDir fifo;
  WriteFileBytes(fifo.PathOf("database"), database);
  RunResult run = RunShell(fifo.path(),
                        "mkfifo NEA.txt; { head -c 100 database; sleep 0.3; tail -c +101 database; "
                        "} > NEA.txt & kelvane NEA.txt");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(MaskedTimes(run.err),
            "kelvane: NEA.txt: read as the orbit database, by what it holds\n" +
                Summary("NEA.txt", {.created = 2}));
  EXPECT_EQ(Names(ElmFiles(fifo.path(), {"NEA.txt", "database"})),
            (std::vector<std::string>{"00001", "00004"}));
}

// An input that no reader takes an element set from fails with a line that shows how it
// begins; a ZIP archive and a text in UTF-16 are refused before anything is read from them.
// Sets passed over by --only or skipped are sets found.
TEST(Driver, InputWithoutElementSetsArchiveAndUtf16TextFail) {
  const std::string html =
      "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head></html>\n";
  const std::string zip = std::string("PK\x03\x04\x14\x00\x00\x00", 8) + "MPCORB.DAT";
  const std::string empty_zip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  // A gzip member of no text: header, the empty final block, CRC and length 0.
  const std::string empty_gzip =
      std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00", 12) + std::string(8, '\0');
  const std::u16string units = u"(1) Ceres\r\nEpoch 2010 July 23.0 TT = JDT 2455400.5\r\n";
  const std::string ceres = testkit::kCeres + "\n";
  const std::u16string ceres_units(ceres.begin(), ceres.end());
  const std::string no_motion = WithColumns(testkit::kCeres, 81, 91, "x") + "\n";
  using Inputs = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* what;
    std::vector<std::string> options;
    Inputs inputs;
    int status;
    std::string out, err;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"an HTML page named as the compressed database",
       {},
       {{"MPCORB.DAT.gz", html}},
       1,
       "\n\n",
       "kelvane: MPCORB.DAT.gz: no element sets found; it begins \"<!DOCTYPE html>\\x0A\"\n" +
           Summary("MPCORB.DAT.gz", {}),
       {}},
      {"quotes, backslashes and bytes beyond ASCII",
       {},
       {{"CometEls.txt", "\"C:\\\xC3\xA9\t\x7F\x1A\r\nmore than sixteen bytes\n"}},
       1,
       "\n\n",
       "kelvane: CometEls.txt: no element sets found; it begins "
       "\"\\x22C:\\x5C\\xC3\\xA9\\x09\\x7F\\x1A\\x0D\\x0Amore \"\n" +
           Summary("CometEls.txt", {}),
       {}},
      {"an empty database",
       {},
       {{"MPCORB.DAT", ""}},
       1,
       "\n\n",
       "kelvane: MPCORB.DAT: no element sets found; it is empty\n" + Summary("MPCORB.DAT", {}),
       {}},
      {"an empty compressed database",
       {},
       {{"MPCORB.DAT.gz", empty_gzip}},
       1,
       "\n\n",
       "kelvane: MPCORB.DAT.gz: no element sets found; it is empty\n" +
           Summary("MPCORB.DAT.gz", {}),
       {}},
      {"an empty comet file",
       {},
       {{"CometEls.txt", ""}},
       1,
       "\n\n",
       "kelvane: CometEls.txt: no element sets found; it is empty\n" + Summary("CometEls.txt", {}),
       {}},
      {"an empty block file",
       {},
       {{"orbits.txt", ""}},
       1,
       "\n\n",
       "kelvane: orbits.txt: no element sets found; it is empty\n" + Summary("orbits.txt", {}),
       {}},
      {"a block file of empty lines",
       {},
       {{"orbits.txt", "\r\n\r\n"}},
       1,
       "\n\n",
       "kelvane: orbits.txt: no element sets found; it begins \"\\x0D\\x0A\\x0D\\x0A\"\n" +
           Summary("orbits.txt", {}),
       {}},
      {"a database whose sets --only passes over",
       {"--only", "Zzyzx"},
       {{"MPCORB.DAT", ceres}},
       1,
       "\n\n",
       Summary("MPCORB.DAT", {.met = 1}) +
           "kelvane: --only: no object matched the name \"Zzyzx\"\n",
       {}},
      {"a database whose one set is skipped",
       {},
       {{"MPCORB.DAT", no_motion}},
       1,
       "\n\n Reading data for (1)... \n",
       "kelvane: MPCORB.DAT: no ELM line for 00001: the mean daily motion \"x          \" "
       "(columns 81-91) is not a number\n" +
           Summary("MPCORB.DAT", {.skipped = 1}),
       {}},
      {"a ZIP archive named as the database",
       {},
       {{"MPCORB.ZIP", zip}},
       1,
       "\n\n",
       "kelvane: MPCORB.ZIP: a ZIP archive; unzip it first, or read MPCORB.DAT.gz\n",
       {}},
      {"a ZIP archive as blocks",
       {},
       {{"blocks.txt", zip}},
       1,
       "\n\n",
       "kelvane: blocks.txt: a ZIP archive; unzip it first, or read MPCORB.DAT.gz\n",
       {}},
      {"an empty ZIP archive by --format",
       {"--format", "database"},
       {{"orbits", empty_zip}},
       1,
       "\n\n",
       "kelvane: orbits: a ZIP archive; unzip it first, or read MPCORB.DAT.gz\n",
       {}},
      {"a block file in UTF-16",
       {},
       {{"orbits.txt", testkit::Utf16(units, false)}},
       1,
       "\n\n",
       "kelvane: orbits.txt: the text is in UTF-16; save it as UTF-8 or ASCII\n",
       {}},
      {"a comet file in UTF-16, big-endian",
       {},
       {{"CometEls.txt", testkit::Utf16(u"x", true)}},
       1,
       "\n\n",
       "kelvane: CometEls.txt: the text is in UTF-16; save it as UTF-8 or ASCII\n",
       {}},
      // As "iconv -t utf-16le" writes it: every second byte of the first 32 is NUL.
      {"the database in UTF-16 without a byte-order mark",
       {},
       {{"MPCORB.DAT", testkit::Utf16(ceres_units, false).substr(2)}},
       1,
       "\n\n",
       "kelvane: MPCORB.DAT: the text is in UTF-16; save it as UTF-8 or ASCII\n",
       {}},
      {"a block file in UTF-16 big-endian without a byte-order mark",
       {},
       {{"orbits.txt", testkit::Utf16(u"(1) Ceres\r\nEpoch", true).substr(2)}},
       1,
       "\n\n",
       "kelvane: orbits.txt: the text is in UTF-16; save it as UTF-8 or ASCII\n",
       {}},
      // NUL bytes alone are no UTF-16: the line of them is passed over as before.
      {"a database that begins with a line of NUL bytes",
       {},
       {{"MPCORB.DAT", std::string(40, '\0') + "\n" + ceres}},
       0,
       "\n\n Reading data for (1)... \n",
       Summary("MPCORB.DAT", {.created = 1}),
       {"00001"}},
      {"a refused input, then one converted",
       {},
       {{"MPCORB.ZIP", zip}, {"MPCORB.DAT", ceres}},
       1,
       "\n\n Reading data for (1)... \n",
       "kelvane: MPCORB.ZIP: a ZIP archive; unzip it first, or read MPCORB.DAT.gz\n" +
           Summary("MPCORB.DAT", {.created = 1}),
       {"00001"}},
      {"an input without sets, then one converted",
       {},
       {{"empty.txt", ""}, {"MPCORB.DAT", ceres}},
       1,
       "\n\n Reading data for (1)... \n",
       "kelvane: empty.txt: no element sets found; it is empty\n" + Summary("empty.txt", {}) +
           Summary("MPCORB.DAT", {.created = 1}),
       {"00001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    std::vector<std::string> args = c.options, names;
    for (const auto& [name, bytes] : c.inputs) {
      WriteFileBytes(dir.PathOf(name), bytes);
      args.push_back(name);
      names.push_back(name);
    }
    const RunOutcome run = RunIn(dir, args, names);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(Names(run.files), c.files);
  }

  // From a pipe that hands out the first bytes in pieces, the archive is still told.
  if (!kPosixShell) return;
  ScopedTempDir dir;
  RunResult piped = RunShell(
      dir.path(), "{ printf 'PK\\003'; sleep 0.3; printf '\\004rest'; } | kelvane --format database -");
  EXPECT_EQ(piped.status, 1);
  EXPECT_EQ(piped.err,
            "kelvane: standard input: a ZIP archive; unzip it first, or read MPCORB.DAT.gz\n");
}

// --- Answers from a pipe ------------------------------------------------------------------

// From a pipe, a refused answer gets its refusal line and ends the run, so no later answer
// shifts; the files written before stay. At a terminal it is asked again.
TEST(Driver, RefusedAnswerFromAPipeEndsTheRunAtATerminalIsAskedAgain) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  struct Case {
    std::string answers;
    std::string refusal, message;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {"2010 X1\n150\n10\n\n2009 P1\n6.5\n8\n", " Value must be in range -10 to 99!\n",
       "kelvane: standard input: the answer \"150\" to \"Enter Absolute Magnitude:\" is refused",
       {}},
      {"2010 X1\n10\n\n2009 P1\n6.5\n4\n8\n", " Value must be in range 5 to 50!\n",
       "kelvane: standard input: the answer \"4\" to \"Enter Magnitude Coefficient (<ENTER> for "
       "10.0):\" is refused",
       {"C2010X1.ELM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    fs::create_directory(dir.PathOf("out"));
    RunResult piped = RunKelvane({"-o", "out", "comets.txt"}, c.answers, dir.path());
    EXPECT_EQ(piped.status, 1);
    EXPECT_TRUE(piped.out.ends_with(c.refusal)) << piped.out;
    EXPECT_EQ(MaskedTimes(piped.err),
              c.message +
                  ": answers from a file or pipe cannot be given again, so the run "
                  "ends here\n" +
                  Summary("comets.txt", {.created = static_cast<int>(c.files.size())}));
    EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))), c.files);
    fs::remove_all(dir.PathOf("out"));
    if (!kTerminals) continue;

    fs::create_directory(dir.PathOf("out"));
    testkit::TerminalRun typed =
        testkit::RunOnTerminal(testkit::KelvaneCommand({"-o", "out", "comets.txt"}),
                               {true, false, false}, c.answers, dir.path());
    EXPECT_EQ(typed.result.status, 0) << typed.result.err;
    EXPECT_NE(typed.result.out.find(c.refusal + " Enter "), std::string::npos) << typed.result.out;
    EXPECT_EQ(Names(ElmFiles(dir.PathOf("out"))),
              (std::vector<std::string>{"C2009P1.ELM", "C2010X1.ELM"}));
    fs::remove_all(dir.PathOf("out"));
  }
}

}  // namespace
}  // namespace kelvane
