// --prune through the real program: two editions of the database converted into one
// directory leave it as a fresh conversion of the second, and nothing but stale ELM
// files of minor planets is ever removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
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
using testkit::DesignatedAs;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

// The first edition, and the second: K19A01B numbered as 101234 (A1234), K20B02C renamed
// K20B02D, 00002 removed, 00433 kept, K24C03E new.
const std::string kFirstEdition =
    DesignatedAs(testkit::kCeres, "K19A01B") + DesignatedAs(testkit::kVesta, "K20B02C") +
    DesignatedAs(testkit::kCeres, "00002") + DesignatedAs(testkit::kVesta, "00433");
const std::string kSecondEdition =
    DesignatedAs(testkit::kCeres, "A1234") + DesignatedAs(testkit::kVesta, "K20B02D") +
    DesignatedAs(testkit::kVesta, "00433") + DesignatedAs(testkit::kCeres, "K24C03E");

// The regular files of dir and their bytes, the lock file aside.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !entry.is_symlink() && name != ".kelvane-lock") {
      files[name] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

// Converts database into a new directory dir (a path) with the options given; the run
// must pass.
void Convert(const std::string& database, const std::string& dir,
             std::vector<std::string> options) {
  fs::create_directories(dir + "/in");
  WriteFileBytes(dir + "/in/MPCORB.DAT", database);
  options.insert(options.end(), {"-q", "-o", dir, dir + "/in/MPCORB.DAT"});
  ASSERT_EQ(RunKelvane(options, std::nullopt, "").status, 0);
  fs::remove_all(dir + "/in");
}

// Things put into the directory beforehand that no prune may touch: an .ELM file and a
// file under another name (short enough to be listed, as a designation's file name is)
// holding a stale object's line, a file at a designation's name
// with other content, a directory, and (where the system makes one) a link at a
// designation's name to a minor-planet ELM file of that name. The faults guarded: a rule
// that looks at the content alone, or at the name alone, and a link followed or removed.
// Given: out, the path of the directory; dir, the test's directory.
std::vector<std::string> PutOthers(const std::string& out, const ScopedTempDir& dir) {
  Convert(DesignatedAs(testkit::kCeres, "00002"), dir.PathOf("packed-00002"), {});
  const std::string stale = ReadFileBytes(dir.PathOf("packed-00002/00002"));
  WriteFileBytes(out + "/C1995O1.ELM", stale);
  WriteFileBytes(out + "/copy00002", stale);
  WriteFileBytes(out + "/00009", "not an ELM line\r\n");
  fs::create_directory(out + "/K17A01A");
  std::vector<std::string> others = {"C1995O1.ELM", "copy00002", "00009", "K17A01A"};
  Convert(DesignatedAs(testkit::kCeres, "00005"), dir.PathOf("linked"), {});
  std::error_code no_link;
  fs::create_symlink(dir.PathOf("linked/00005"), out + "/00005", no_link);
  if (!no_link) others.push_back("00005");
  return others;
}

// From packed names to packed, to unpacked and back: the directory ends as a fresh
// conversion of the second edition, byte for byte, beside what was put there.
TEST(Driver, PruneLeavesTheDirectoryOfTheSecondEdition) {
  struct Case {
    std::string first_names, second_names;
    std::string named;  // -v: the lines of standard error before the summary
    int count;
    int moved;
  };
  // The lines that -v gives: each file written new, then each file pruned from out.
  auto named = [](std::initializer_list<const char*> written,
                  std::initializer_list<const char*> pruned) {
    std::string lines;
    for (const char* name : written) lines.append("kelvane: out/").append(name).append(": new\n");
    for (const char* name : pruned) lines.append("kelvane: out/").append(name).append(": pruned\n");
    return lines;
  };
  // A directory moves from one naming to the other without leftovers: the file of the
  // object kept (00433 or 433) is removed as moved, neither named nor counted as pruned.
  const Case cases[] = {
      {"packed", "packed",
       named({"A1234", "K20B02D", "K24C03E"}, {"00002", "K19A01B", "K20B02C"}), 3, 0},
      {"packed", "unpacked",
       named({"101234", "2020BD2", "433", "2024CE3"}, {"00002", "K19A01B", "K20B02C"}), 3, 1},
      {"unpacked", "packed",
       named({"A1234", "K20B02D", "00433", "K24C03E"}, {"2", "2019AB1", "2020BC2"}), 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_names + " then " + c.second_names);
    ScopedTempDir dir;
    Convert(kFirstEdition, dir.PathOf("out"), {"--names", c.first_names});
    Convert(kSecondEdition, dir.PathOf("fresh"), {"--names", c.second_names});
    const std::vector<std::string> others = PutOthers(dir.PathOf("out"), dir);
    std::map<std::string, std::string> before = FilesOf(dir.PathOf("out"));

    WriteFileBytes(dir.PathOf("MPCORB.DAT"), kSecondEdition);
    // Three of the four objects gone are more than 5 %: the bound lets exactly them go.
    // -v: the files written and pruned named one by one (without it the summary counts them).
    RunResult run = RunKelvane({"-v", "--prune", "--max-prune", "3", "--names", c.second_names,
                                "-o", "out", "MPCORB.DAT"},
                               std::nullopt, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const int unchanged = c.first_names == c.second_names ? 1 : 0;  // 00433 or 433
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              c.named + testkit::Summary("MPCORB.DAT", {.created = 4 - unchanged,
                                                         .unchanged = unchanged,
                                                         .pruned = c.count,
                                                         .moved = c.moved}));

    std::map<std::string, std::string> after = FilesOf(dir.PathOf("out"));
    for (const std::string& other : others) {
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir.PathOf("out/" + other)))) << other;
      if (before.count(other)) {
        EXPECT_EQ(after[other], before[other]) << other;
      }
      after.erase(other);
    }
    EXPECT_EQ(after, FilesOf(dir.PathOf("fresh")));
    EXPECT_TRUE(fs::exists(dir.PathOf("linked/00005")));
  }
}

// The only file of an object still in the database stays, in either naming, when this
// run does not write its file: its line gives no usable orbit (a mean daily motion of 0,
// skipped with a warning), or its name under the run's naming is taken by a directory.
// The faults guarded: the file of a skipped set pruned under the other naming, and 00433
// pruned as moved to 433 when 433 could not be written.
TEST(Driver, PruneKeepsTheOnlyFileOfAnObjectStillInTheInput) {
  std::string no_motion = DesignatedAs(testkit::kVesta, "00433");
  no_motion.replace(80, 11, "      0    ");  // columns 81-91
  const std::string rest = DesignatedAs(testkit::kCeres, "K19A01B") +
                           DesignatedAs(testkit::kVesta, "K20B02C") +
                           DesignatedAs(testkit::kCeres, "00002");
  struct Case {
    std::string first_names, second_names;
    bool skipped;  // else a directory stands at its name under the second naming
  };
  const Case cases[] = {
      {"packed", "packed", true},    {"unpacked", "unpacked", true},
      {"packed", "unpacked", true},  {"unpacked", "packed", true},
      {"packed", "unpacked", false}, {"unpacked", "packed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_names + " then " + c.second_names + (c.skipped ? ", skipped" : ""));
    ScopedTempDir dir;
    Convert(kFirstEdition, dir.PathOf("out"), {"--names", c.first_names});
    const std::string kept = dir.PathOf(c.first_names == "packed" ? "out/00433" : "out/433");
    const std::string before = ReadFileBytes(kept);
    if (!c.skipped) {
      fs::create_directory(dir.PathOf(c.second_names == "packed" ? "out/00433" : "out/433"));
    }
    WriteFileBytes(dir.PathOf("MPCORB.DAT"),
                   rest + (c.skipped ? no_motion : DesignatedAs(testkit::kVesta, "00433")));
    RunResult run = RunKelvane({"-q", "--prune", "--names", c.second_names, "-o", "out",
                                "MPCORB.DAT"},
                               std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;  // for the set skipped or failed
    EXPECT_EQ(ReadFileBytes(kept), before);
  }
}

// Runs that prune nothing, each with the files of the first edition as they were: the
// faults guarded are a prune after an input not read whole, after a part of the database
// read into a directory of the whole, and one that --dry-run lets remove.
TEST(Driver, PruneRemovesNothingUnlessTheWholeDatabaseWasRead) {
  struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string input_name, input;
    int status;
    std::string err;      // before the summary line, or the whole of it when there is none
    std::string summary;  // what the summary says of the prune
  };
  // A gzip header, then no deflate data: the input fails at its first read.
  const std::string damaged("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03garbage", 17);
  // The second edition cut inside its last line, as an interrupted download leaves it; and
  // cut after the readable designation, before the line's last columns and its line end.
  const std::string cut = kSecondEdition.substr(0, kSecondEdition.size() - 120);
  const std::string cut_late = kSecondEdition.substr(0, kSecondEdition.size() - 5);
  // The second edition cut at a line end before its last object (all but the one line
  // ends whole): its objects 00433's file, K24C03E aside, are three more than 5 % of three.
  const std::string cut_at_line_end =
      kSecondEdition.substr(0, kSecondEdition.rfind('\n', kSecondEdition.size() - 2) + 1);
  const std::string cut_said =
      ": nothing pruned: its last line is not a whole orbit line with its line end, so the "
      "database may be cut short (an interrupted download)\n";
  const Case cases[] = {
      {"a plain database cut inside its last line",
       {"--prune", "--max-prune", "all"},
       "MPCORB.DAT",
       cut,
       1,
       "kelvane: MPCORB.DAT" + cut_said,
       ", 0 pruned"},
      {"a database cut short of its line end",
       {"--prune", "--max-prune", "all"},
       "MPCORB.DAT",
       cut_late,
       1,
       "kelvane: MPCORB.DAT" + cut_said,
       ", 0 pruned"},
      {"a pipe cut inside its last line",
       {"--prune", "--max-prune", "all", "--format", "database"},
       "-",
       cut,
       1,
       "kelvane: standard input" + cut_said,
       ", 0 pruned"},
      {"a database cut at a line end: more than 5 % of its objects",
       {"--prune"},
       "MPCORB.DAT",
       cut_at_line_end,
       1,
       "kelvane: out: nothing pruned: 3 ELM files of objects not in the input are more than "
       "5% of its 3 objects; --max-prune 3 lets them go\n",
       ", 0 pruned"},
      {"more than --max-prune lets go",
       {"--prune", "--max-prune", "2"},
       "MPCORB.DAT",
       kSecondEdition,
       1,
       "kelvane: out: nothing pruned: 3 ELM files of objects not in the input are more than "
       "--max-prune 2 lets go\n",
       ", 0 pruned"},
      {"--max-prune 0: the files only counted",
       {"--prune", "--max-prune=0"},
       "MPCORB.DAT",
       kSecondEdition,
       1,
       "kelvane: out: nothing pruned: 3 ELM files of objects not in the input are more than "
       "--max-prune 0 lets go\n",
       ", 0 pruned"},
      {"a failed input",
       {"--prune"},
       "MPCORB.DAT.gz",
       damaged,
       1,
       "kelvane: MPCORB.DAT.gz: nothing pruned: it was not read whole\n",
       ", 0 pruned"},
      {"a part of the database",
       {"--prune"},
       "MPCORB.DAT",
       DesignatedAs(testkit::kVesta, "00433"),
       1,
       "kelvane: out: nothing pruned: 3 ELM files of objects not in the input outnumber its 1 "
       "object; --prune expects the whole database; --max-prune 3 lets them go\n",
       ", 0 pruned"},
      {"one object three times: the objects are counted, not the lines",
       {"--prune"},
       "MPCORB.DAT",
       DesignatedAs(testkit::kVesta, "00433") + DesignatedAs(testkit::kVesta, "00433") +
           DesignatedAs(testkit::kVesta, "00433"),
       1,
       "kelvane: out: nothing pruned: 3 ELM files of objects not in the input outnumber its 1 "
       "object; --prune expects the whole database; --max-prune 3 lets them go\n",
       ", 0 pruned"},
      {"a dry run",
       {"--prune", "--dry-run", "--max-prune", "3"},
       "MPCORB.DAT",
       kSecondEdition,
       0,
       "kelvane: out/00002: would be pruned\n"
       "kelvane: out/K19A01B: would be pruned\n"
       "kelvane: out/K20B02C: would be pruned\n",
       ", 3 to prune"},
      {"--only",
       {"--prune", "--only", "00433"},
       "MPCORB.DAT",
       kSecondEdition,
       2,
       "kelvane: --prune: needs the whole database and can not go with --only; kelvane "
       "--help lists the options\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedTempDir dir;
    Convert(kFirstEdition, dir.PathOf("out"), {});
    const std::map<std::string, std::string> before = FilesOf(dir.PathOf("out"));
    std::optional<std::string_view> stdin_text;
    if (c.input_name == "-") {
      stdin_text = c.input;
    } else {
      WriteFileBytes(dir.PathOf(c.input_name), c.input);
    }
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "-o", "out", c.input_name});
    RunResult run = RunKelvane(args, stdin_text, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.summary.empty()) {
      EXPECT_EQ(run.err, c.err);
    } else {
      const std::string err = testkit::MaskedTimes(run.err);
      EXPECT_TRUE(err.find(c.err) != std::string::npos) << err;
      EXPECT_TRUE(err.find(c.summary + " in # s\n") != std::string::npos) << err;
    }
    // The files of the first edition all stay as they were; the second edition's new
    // files may come beside them.
    std::map<std::string, std::string> after = FilesOf(dir.PathOf("out"));
    for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
  }
}

// The first 399 minor planets of the sample database converted with packed names, then an
// edition of ten objects fewer with --names unpacked: the directory moves to the other
// naming, the ten objects gone are pruned (within 5 %), and the 389 files moved are counted
// apart, against no bound. The fault guarded: every packed file counted as an object not
// in the input, so that the guard refused the move ("outnumber its element sets").
TEST(Driver, PruneMovesADirectoryToTheOtherNaming) {
  const std::string whole = ReadFileBytes(KELVANE_TESTDATA "/../samples/MPCORB.DAT");
  const std::string sample = whole.substr(0, whole.rfind('\n', whole.find("(400)")) + 1);
  std::size_t cut = sample.size() - 1;
  for (int line = 0; line < 10; ++line) cut = sample.rfind('\n', cut - 1);
  const std::string fewer = sample.substr(0, cut + 1);
  ScopedTempDir dir;
  Convert(sample, dir.PathOf("out"), {});
  Convert(fewer, dir.PathOf("fresh"), {"--names", "unpacked"});
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), fewer);
  // Without -q, whose run that went well has no summary, and without -v: the summary alone
  // counts the files pruned and moved.
  const RunResult run = RunKelvane(
      {"--prune", "--names", "unpacked", "-o", "out", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            testkit::Summary("MPCORB.DAT", {.created = 389, .pruned = 10, .moved = 389}));
  EXPECT_EQ(FilesOf(dir.PathOf("out")), FilesOf(dir.PathOf("fresh")));
}

// A run stopped by Ctrl-C while the database still comes prunes nothing: the second
// edition arrives through a FIFO that stays open, and the files of the first all stay.
// The fault guarded: the names met before the stop taken for the whole database.
TEST(Driver, StoppedRunPrunesNothing) {
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  Convert(kFirstEdition, dir.PathOf("out"), {});
  const std::map<std::string, std::string> before = FilesOf(dir.PathOf("out"));
  WriteFileBytes(dir.PathOf("second"), kSecondEdition);
  RunResult run = testkit::RunCommand(
      {"sh", "-c",
       "mkfifo edition; (cat second; exec sleep 5) > edition 2> /dev/null & w=$!; "
       "\"$1\" -q --prune --format database -o out - < edition 2> err.txt & k=$!; "
       "sleep 1; kill -INT $k; wait $k; s=$?; kill $w; exit $s",
       "sh", KELVANE_EXE},
      std::nullopt, dir.path());
  EXPECT_EQ(run.status, testkit::kBreakStatus);
  const std::string err = ReadFileBytes(dir.PathOf("err.txt"));
  EXPECT_EQ(err.find("pruned\n"), std::string::npos) << err;
  // The second edition's files are written as they come; none of the first goes.
  std::map<std::string, std::string> after = FilesOf(dir.PathOf("out"));
  for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
  EXPECT_TRUE(after.count("A1234") && after.count("K24C03E"));
}

}  // namespace
}  // namespace kelvane
