// --prune through the real program: two editions of the database converted into one
// directory leave it as a fresh conversion of the second, and nothing but stale ELM
// files of minor planets is ever removed.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "text/testing/native_only.h"
#include "text/testing/run_kelvane.h"
#include "text/testing/sample_inputs.h"
#include "text/testing/scoped_temp_dir.h"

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
// file under another name holding a stale object's line, a file at a designation's name
// with other content, a directory, and (where the system makes one) a link at a
// designation's name to a minor-planet ELM file of that name. The faults guarded: a rule
// that looks at the content alone, or at the name alone, and a link followed or removed.
// Given: out, the path of the directory; dir, the test's directory.
std::vector<std::string> PutOthers(const std::string& out, const ScopedTempDir& dir) {
  Convert(DesignatedAs(testkit::kCeres, "00002"), dir.PathOf("packed-00002"), {});
  const std::string stale = ReadFileBytes(dir.PathOf("packed-00002/00002"));
  WriteFileBytes(out + "/C1995O1.ELM", stale);
  WriteFileBytes(out + "/copy-of-00002", stale);
  WriteFileBytes(out + "/00009", "not an ELM line\r\n");
  fs::create_directory(out + "/K17A01A");
  std::vector<std::string> others = {"C1995O1.ELM", "copy-of-00002", "00009", "K17A01A"};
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
    std::string named;  // -v: the files written, then those pruned
  };
  // The lines that name each file pruned from out.
  auto named = [](std::initializer_list<const char*> written,
                  std::initializer_list<const char*> pruned) {
    std::string lines;
    for (const char* name : written) lines.append("kelvane: out/").append(name).append(": new\n");
    for (const char* name : pruned) lines.append("kelvane: out/").append(name).append(": pruned\n");
    return lines;
  };
  const Case cases[] = {
      {"packed", "packed",
       named({"A1234", "K20B02D", "K24C03E"}, {"00002", "K19A01B", "K20B02C"})},
      // A directory moves from one naming to the other without leftovers.
      {"packed", "unpacked",
       named({"101234", "2020BD2", "433", "2024CE3"}, {"00002", "00433", "K19A01B", "K20B02C"})},
      {"unpacked", "packed",
       named({"A1234", "K20B02D", "00433", "K24C03E"}, {"2", "2019AB1", "2020BC2", "433"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first_names + " then " + c.second_names);
    ScopedTempDir dir;
    Convert(kFirstEdition, dir.PathOf("out"), {"--names", c.first_names});
    Convert(kSecondEdition, dir.PathOf("fresh"), {"--names", c.second_names});
    const std::vector<std::string> others = PutOthers(dir.PathOf("out"), dir);
    std::map<std::string, std::string> before = FilesOf(dir.PathOf("out"));

    WriteFileBytes(dir.PathOf("MPCORB.DAT"), kSecondEdition);
    // -q -v: the files written and pruned named, and no summary after a run that went well.
    RunResult run = RunKelvane({"-qv", "--prune", "--names", c.second_names, "-o", "out",
                                "MPCORB.DAT"},
                               std::nullopt, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, c.named);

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

// An object whose line the second edition gives without a usable orbit (a mean daily
// motion of 0) is skipped with a warning, and its file, in either naming, stays: the
// object is still in the database. The fault guarded: the file of a skipped set pruned
// under the name of the naming in use.
TEST(Driver, PruneKeepsTheFileOfASkippedSet) {
  std::string no_motion = DesignatedAs(testkit::kVesta, "00433");
  no_motion.replace(80, 11, "      0    ");  // columns 81-91
  for (const std::string names : {"packed", "unpacked"}) {
    SCOPED_TRACE(names);
    ScopedTempDir dir;
    Convert(kFirstEdition, dir.PathOf("out"), {"--names", names});
    const std::string kept = dir.PathOf(names == "packed" ? "out/00433" : "out/433");
    const std::string before = ReadFileBytes(kept);
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), DesignatedAs(testkit::kCeres, "K19A01B") + no_motion +
                                                 DesignatedAs(testkit::kVesta, "K20B02C") +
                                                 DesignatedAs(testkit::kCeres, "00002"));
    RunResult run = RunKelvane({"-q", "--prune", "--names", names, "-o", "out", "MPCORB.DAT"},
                               std::nullopt, dir.path());
    EXPECT_EQ(run.status, 1) << run.err;  // for the skipped set
    EXPECT_EQ(run.err.find("pruned\n"), std::string::npos) << run.err;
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
  const Case cases[] = {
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
       "element set; --prune expects the whole database\n",
       ", 0 pruned"},
      {"a dry run",
       {"--prune", "--dry-run"},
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
    WriteFileBytes(dir.PathOf(c.input_name), c.input);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-q", "-o", "out", c.input_name});
    RunResult run = RunKelvane(args, std::nullopt, dir.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.summary.empty()) {
      EXPECT_EQ(run.err, c.err);
    } else {
      const std::string err = testkit::MaskedTimes(run.err);
      EXPECT_TRUE(err.find(c.err) != std::string::npos) << err;
      EXPECT_TRUE(err.find(c.summary + " in # s\n") != std::string::npos) << err;
    }
    if (c.what == "a dry run") {
      std::map<std::string, std::string> after = FilesOf(dir.PathOf("out"));
      for (const auto& [name, bytes] : before) EXPECT_EQ(after[name], bytes) << name;
    } else {
      EXPECT_EQ(FilesOf(dir.PathOf("out")), before);
    }
  }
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
