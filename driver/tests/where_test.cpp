// --where through the real program: sample lines whose answer is known by hand, the
// sample database's NEO flags, selections that keep the bytes of a full run, element
// blocks refused, and --prune keeping a directory equal to the selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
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

const std::string kSamples = std::string(KELVANE_TESTDATA) + "/../samples/";

// Lines of the sample database (2019), each with what decides the rows below: H, flags
// (0x0800 NEO, 0x1000 km-NEO, 0x4000 critical, 0x8000 PHA), q = a (1 - e), Q = a (1 + e).
const std::string kDatabase =
    // H 3.4, flags 0, a 2.77: a main-belt object
    "00001    3.4   0.15 K194R  77.37215   73.59764   80.30553   10.59407  0.0760091  0.21388522"
    "   2.7691652  0 MPO473760  6746 115 1801-2019 0.60 M-v 30h MPCLINUX   0000      (1) Ceres  "
    "            20190801\n"
    // H 3.2
    "00004    3.2   0.15 K194R  95.86200  150.72843  103.81084    7.14177  0.0887214  0.27160939"
    "   2.3614179  0 MPO473760  6918 101 1821-2018 0.60 M-p 18h Williams   0000      (4) Vesta  "
    "            20180317\n"
    // H 10.9, 1804 (km-NEO, NEO), q 1.133: amor
    "00433   10.9   0.15 K194R  47.23952  178.82127  304.30627   10.82857  0.2227357  0.55978029"
    "   1.4581123  0 MPO473767  8399  52 1893-2019 0.62 M-v 38h Williams   1804    (433) Eros   "
    "            20190509\n"
    // H 17.7, 1804, q 1.084: amor
    "01221   17.7   0.15 K194R 250.28017   26.67495  171.33714   11.87658  0.4353207  0.37063846"
    "   1.9194158  0 MPO458839   430  20 1932-2018 1.15 M-v 3Eh MPCW       1804   (1221) Amor   "
    "            20181015\n"
    // H 16.25, 9803 (PHA, km-NEO, NEO), a 1.47, q 0.647: apollo
    "01862   16.25  0.09 K194R 227.37987  285.97066   35.63059    6.35515  0.5598234  0.55297829"
    "   1.4700451  0 MPO467637  1531  28 1957-2019 0.52 M-v 3Eh MPCLINUX   9803   (1862) Apollo "
    "            20190427\n"
    // H 16.80, 1802, a 0.967, Q 1.143: aten
    "02062   16.80  0.15 K194R  64.71272  147.98679  108.55506   18.93371  0.1827762  1.03690978"
    "   0.9667379  0 MPO458849   934  20 1955-2018 0.53 M-v 3Eh MPCW       1802   (2062) Aten   "
    "            20181018\n"
    // H 15.6, 5802 (critical, km-NEO, NEO), a 0.998, Q 1.511: aten; U 3
    "03753   15.6   0.15 K194R 130.86016   43.83973  126.22717   19.80562  0.5148077  0.98902652"
    "   0.9976941  3 MPO473817   660  37 1973-2019 0.54 M-v 3Eh Williams   5802   (3753) Cruithn"
    "e           20190512\n"
    // Ceres's orbit under a provisional designation, H blank (the reader's default 14 is no
    // H), U E, flags blank
    "K19A01B        0.15 K194R  77.37215   73.59764   80.30553   10.59407  0.0760091  0.21388522"
    "   2.7691652  E MPO473760    12   1   12 days 0.60 M-v 30h MPCLINUX              2019 AB1  "
    "            20190801\n";

// Comets of the sample comet file: 1P (q 0.571, H 5.5), 2P (q 0.339, H 11.5), Hale-Bopp
// (q 0.922, H -2.0, unnumbered), C/1942 EA (q 1.279, H 13.5).
const std::string kComets =
    "0001P         2061 08  6.0475  0.571129  0.968019  112.2691   59.3696  162.1776  20260531"
    "   5.5  3.2  1P/Halley                                                MPC191592\n"
    "0002P         2027 02 10.2290  0.338672  0.847296  187.2837  334.0196   11.3480  20260531"
    "  11.5  6.0  2P/Encke                                                 MPC191592\n"
    "    CJ95O010  1997 03 29.0299  0.922046  0.994905  130.6979  281.7618   89.7572  20260531"
    "  -2.0  4.0  C/1995 O1 (Hale-Bopp)                                    MPC194091\n"
    "    CJ42E00A  2028 09 13.9112  1.278630  0.934990  335.5233  172.3283   37.8877  20260531"
    "  13.5  4.0  C/1942 EA (Vaisala)                                      MPEC 2026-K60\n";

// The names of the files in dir, sorted, blank-separated; the lock file and the inputs
// aside.
std::string FilesIn(const std::string& dir) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != ".kelvane-lock" && name != "MPCORB.DAT" && name != "CometEls.txt" &&
        name != "comets.txt" && name != "in") {
      names.insert(name);
    }
  }
  std::string list;
  for (const std::string& name : names) list.append(list.empty() ? "" : " ").append(name);
  return list;
}

TEST(Driver, WhereChoosesTheLinesWhoseAnswerIsKnownByHand) {
  struct Row {
    std::vector<std::string> options;
    std::string files;
    const char* why;
  };
  const Row rows[] = {
      {{"--where", "neo"}, "00433 01221 01862 02062 03753", "flag 0x0800"},
      {{"--where", "pha"}, "01862", "flag 0x8000"},
      {{"--where", "critical"}, "03753", "flag 0x4000"},
      {{"--where", "km-neo and H > 17"}, "01221", "flag 0x1000, with a field"},
      {{"--where", "amor"}, "00433 01221 C1942EA.ELM", "1.017 < q <= 1.3, by the elements alone"},
      {{"--where", "aten"}, "02062 03753", "a < 1, Q >= 0.983"},
      {{"--where", "minor-planet and apollo"}, "01862", "a >= 1, q <= 1.017"},
      {{"--where", "H <= 10"}, "00001 00004 1PH.ELM C1995O1.ELM", "both inputs; H -2.0 counts"},
      {{"--where", "H > 13"}, "01221 01862 02062 03753 C1942EA.ELM",
       "a blank H is missing, never the reader's default 14"},
      {{"--where", "H le 10"}, "00001 00004 1PH.ELM C1995O1.ELM", "the words, for cmd"},
      {{"--where", "comet and q < 1"}, "1PH.ELM 2PE.ELM C1995O1.ELM",
       "q as the comet file gives it"},
      {{"--where", "q < 0.7"}, "01862 03753 1PH.ELM 2PE.ELM", "a (1 - e) for the database"},
      {{"--where", "numbered and comet"}, "1PH.ELM 2PE.ELM", "periodic numbers"},
      {{"--where", "not numbered"}, "C1942EA.ELM C1995O1.ELM K19A01B", "provisional designations"},
      {{"--where", "U = 3 or U > 9"}, "03753", "U E is no number"},
      {{"--where", "obs < 100 or opp = 1"}, "K19A01B", "observations and oppositions"},
      {{"--where", "neo", "--where", "H < 16"}, "00433 03753", "several are all required"},
      {{"--where", "neo", "--only", "Ceres,Eros,(1862)"}, "00433 01862",
       "with --only, the objects both choose"},
      {{"--only", "1P,Encke", "--where", "H < 10"}, "1PH.ELM", "the same in the comet file"},
  };
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), kDatabase);
  WriteFileBytes(dir.PathOf("CometEls.txt"), kComets);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.why);
    fs::remove_all(dir.PathOf("out"));
    fs::create_directory(dir.PathOf("out"));
    std::vector<std::string> args = r.options;
    args.insert(args.end(), {"-q", "-o", "out", "MPCORB.DAT", "CometEls.txt"});
    const RunResult run = RunKelvane(args, std::nullopt, dir.path());
    // Ceres, named by --only and passed over by --where, counts as matched.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesIn(dir.PathOf("out")), r.files);
  }
}

TEST(Driver, WhereSummaryCountsTheSetsChosen) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), kDatabase);
  // Not -q: that leaves out the summary of a run that went well.
  const RunResult run = RunKelvane({"--where", "neo", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(MaskedTimes(run.err), Summary("MPCORB.DAT", {.created = 5, .met = 8}));
  const RunResult again =
      RunKelvane({"--where", "neo", "--only", "Eros,Ceres", "MPCORB.DAT"}, std::nullopt,
                 dir.path());
  EXPECT_EQ(MaskedTimes(again.err), Summary("MPCORB.DAT", {.unchanged = 1, .met = 8}));
  // -v tells each name of --only whose object --where passed over; matched, it is no
  // failure (with -q those lines are all standard error gets).
  const RunResult told =
      RunKelvane({"-q", "-v", "--where", "neo", "--only", "Eros,Ceres,2019 AB1", "MPCORB.DAT"},
                 std::nullopt, dir.path());
  EXPECT_EQ(told.status, 0);
  EXPECT_EQ(told.err,
            "kelvane: MPCORB.DAT: (1) Ceres passed over by --where\n"
            "kelvane: MPCORB.DAT: 2019 AB1 passed over by --where\n");
}

// Element blocks are chosen only after their dialogue: such an input fails under --where,
// before a question, and the inputs after it are converted.
TEST(Driver, WhereRefusesElementBlocksAndGoesOn) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("comets.txt"), ReadFileBytes(kSamples + "comets.txt"));
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), kDatabase);
  const RunResult run =
      RunKelvane({"--where", "pha", "comets.txt", "MPCORB.DAT"}, "2010 X1\n10\n\n", dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\n\n Reading data for (1862)... \n") << "no question asked";
  EXPECT_EQ(MaskedTimes(run.err),
            "kelvane: comets.txt: --where chooses among database and comet-file lines, not "
            "element blocks\n" +
                Summary("MPCORB.DAT", {.created = 1, .met = 8}));
  EXPECT_EQ(FilesIn(dir.path()), "01862");
}

// The files whose line carries the NEO flag, by the flags' hexadecimal digits.
std::string NeoFiles(const std::string& database) {
  std::istringstream lines(database);
  std::set<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    if (line.size() <= 170) continue;
    const std::string flags = line.substr(161, 4);
    if (flags.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos) continue;
    if ((std::stoul(flags, nullptr, 16) & 0x0800) != 0) names.insert(line.substr(0, 7));
  }
  std::string list;
  for (std::string name : names) {
    name.erase(name.find_last_not_of(' ') + 1);
    list.append(list.empty() ? "" : " ").append(name);
  }
  return list;
}

// Over the whole samples: exactly the NEO lines' files, and every chosen file with the
// bytes of a run over every object (the comet file carries references from line to line).
TEST(Driver, WhereNeoWritesExactlyTheSampleDatabasesNeoFiles) {
  ScopedTempDir dir;
  const std::string database = ReadFileBytes(kSamples + "MPCORB.DAT");
  fs::create_directory(dir.PathOf("all"));
  fs::create_directory(dir.PathOf("neo"));
  ASSERT_EQ(RunKelvane({"-q", "-o", "all", kSamples + "MPCORB.DAT", kSamples + "CometEls.txt"},
                       std::nullopt, dir.path()).status, 0);
  const RunResult run = RunKelvane({"-q", "-o", "neo", "--where", "neo or comet and q < 1",
                                    kSamples + "MPCORB.DAT", kSamples + "CometEls.txt"},
                                   std::nullopt, dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string neo = NeoFiles(database);
  EXPECT_EQ(std::count(neo.begin(), neo.end(), ' ') + 1, 82);
  EXPECT_TRUE(neo.starts_with("00433 00719 00887 01036 01221")) << neo;
  std::istringstream names(FilesIn(dir.PathOf("neo")));
  std::string database_files;
  int comet_files = 0;
  for (std::string name; names >> name;) {
    EXPECT_EQ(ReadFileBytes(dir.PathOf("neo/" + name)), ReadFileBytes(dir.PathOf("all/" + name)))
        << name;
    if (name.ends_with(".ELM")) {
      ++comet_files;
    } else {
      database_files.append(database_files.empty() ? "" : " ").append(name);
    }
  }
  EXPECT_EQ(database_files, neo);
  EXPECT_EQ(comet_files, 56) << "the sample comet file's comets with q below 1 AU, by hand";
}

// The previous edition of the sample: Ceres flagged as a NEO then, Cruithne not yet, and
// a provisional NEO that has since left the database.
std::string PreviousEdition(const std::string& database) {
  std::string previous;
  std::istringstream lines(database);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("00001 ")) line.replace(161, 4, "0800");
    if (line.starts_with("03753 ")) line.replace(161, 4, "0002");
    previous.append(line).append("\n");
  }
  std::string gone = testkit::DesignatedAs(testkit::kCeres, "K07X00A");
  gone.replace(161, 4, "0800");
  return previous + gone;
}

TEST(Driver, PruneWhereLeavesExactlyTheNewEditionsSelection) {
  ScopedTempDir dir;
  const std::string database = ReadFileBytes(kSamples + "MPCORB.DAT");
  fs::create_directories(dir.PathOf("in/old"));
  WriteFileBytes(dir.PathOf("in/old/MPCORB.DAT"), PreviousEdition(database));
  WriteFileBytes(dir.PathOf("in/MPCORB.DAT"), database);
  fs::create_directory(dir.PathOf("out"));
  ASSERT_EQ(RunKelvane({"-q", "-o", "out", "--where", "neo", "in/old/MPCORB.DAT"}, std::nullopt,
                       dir.path()).status, 0);
  const std::string before = FilesIn(dir.PathOf("out"));
  ASSERT_TRUE(before.starts_with("00001 00433")) << before;
  ASSERT_NE(before.find("K07X00A"), std::string::npos);
  ASSERT_EQ(before.find("03753"), std::string::npos);
  // Files that are no minor planet's ELM line stay, as always.
  WriteFileBytes(dir.PathOf("out/notes.txt"), "kept\n");

  // -v names each file pruned; the summary counts them.
  const RunResult run = RunKelvane({"-v", "-o", "out", "--prune", "--where", "neo",
                                    "in/MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FilesIn(dir.PathOf("out")), NeoFiles(database) + " notes.txt");
  EXPECT_NE(run.err.find("kelvane: out/00001: pruned\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("kelvane: out/K07X00A: pruned\n"), std::string::npos) << run.err;
  EXPECT_TRUE(MaskedTimes(run.err).ends_with(
      Summary("in/MPCORB.DAT", {.created = 1, .unchanged = 81, .pruned = 2, .met = 4998})))
      << run.err;
}

// A first --prune --where over a directory of the whole database would remove nearly
// every file: the guard, counted against the objects chosen, keeps them all and names
// --max-prune, which lets them go.
TEST(Driver, PruneWhereOverTheWholeDatabaseIsRefusedUnlessMaxPruneLetsGo) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), kDatabase);
  ASSERT_EQ(RunKelvane({"-q", "MPCORB.DAT"}, std::nullopt, dir.path()).status, 0);
  const RunResult run =
      RunKelvane({"-q", "--prune", "--where", "pha", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.starts_with(
      "kelvane: .: nothing pruned: 7 ELM files of objects not chosen outnumber its 1 object "
      "chosen; --max-prune 7 lets them go\n"))
      << run.err;
  EXPECT_EQ(FilesIn(dir.path()), "00001 00004 00433 01221 01862 02062 03753 K19A01B");
  const RunResult let_go = RunKelvane(
      {"-q", "--prune", "--max-prune", "7", "--where", "pha", "MPCORB.DAT"}, std::nullopt,
      dir.path());
  EXPECT_EQ(let_go.status, 0) << let_go.err;
  EXPECT_EQ(FilesIn(dir.path()), "01862");
}

}  // namespace
}  // namespace kelvane
