// The designations of the survey telescopes' years through the real program: a database
// and a comet file of the extended forms, under both namings, --only by either form, the
// prune of an object numbered since, and the objects that would share one file name.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

namespace fs = std::filesystem;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::Summary;
using testkit::WriteFileBytes;

// A database object: its packed designation (columns 1-7), its readable designation
// (columns 167-194), its unpacked file name, and the name its ELM line carries.
struct Object {
  std::string packed, readable, unpacked, elm_name;
};
const std::vector<Object> kObjects = {
    {"_QC0000", "2026 CA620", "2026CA620", "2026 CA620"},
    {"_QC0aEM", "2026 CZ6190", "2026CZ6190", "2026CZ6190"},  // never "2026 CZ619"
    {"_QCzzzz", "2026 CL591673", "2026CL591673", "2026CL5916"},
    {"~AZaz", "(3140113)", "3140113", "(3140113)"},
    {"I99C00A", "A899 CA", "1899CA", "A899 CA"},
    {"PLS2040", "2040 P-L", "2040P-L", "2040 P"},
    {"K07Tf8A", "2007 TA418", "2007TA418", "2007 TA418"},
};

// Ceres's database line under the packed and the readable designation of object.
std::string LineOf(const Object& object) {
  std::string line = testkit::kCeres;
  line.replace(0, 7, object.packed + std::string(7 - object.packed.size(), ' '));
  line.replace(166, 28, object.readable + std::string(28 - object.readable.size(), ' '));
  return line + "\n";
}

std::string Database(const std::vector<Object>& objects) {
  std::string text;
  for (const Object& o : objects) text += LineOf(o);
  return text;
}

// The regular files of dir and their bytes, the lock file aside.
std::map<std::string, std::string> FilesOf(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != ".kelvane-lock") {
      files[name] = ReadFileBytes(entry.path().string());
    }
  }
  return files;
}

// One file per object under either naming, named by the packed or the unpacked
// designation, with the same line; the line's name is the readable designation, without
// its blank where it is longer than 10 characters. The faults guarded: a "_" that ends
// the packed designation (an empty name: the line on standard output, no file), an
// extended form with no unpacked name, a name cut into another object's designation.
TEST(Driver, SurveyEraDatabaseWritesAFilePerObjectUnderEitherNaming) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(kObjects));
  std::map<std::string, std::string> by_naming[2];
  for (const int unpacked : {0, 1}) {
    const std::string out = unpacked ? "unpacked" : "packed";
    SCOPED_TRACE(out);
    fs::create_directory(dir.PathOf(out));
    const RunResult run = RunKelvane(
        {"-q", "--names", out, "-o", out, "MPCORB.DAT"}, std::nullopt, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");  // -q: nothing to say of a run that went well
    by_naming[unpacked] = FilesOf(dir.PathOf(out));
    EXPECT_EQ(by_naming[unpacked].size(), kObjects.size());
  }
  for (const Object& o : kObjects) {
    const std::string& line = by_naming[0][o.packed];
    ASSERT_FALSE(line.empty()) << o.packed;
    EXPECT_EQ(by_naming[1][o.unpacked], line) << o.unpacked;
    EXPECT_EQ(line.substr(0, 20),
              o.elm_name + std::string(10 - o.elm_name.size(), ' ') +
                  std::string(10 - o.packed.size(), ' ') + o.packed);
  }
}

// --only finds each object by its packed designation and by its readable one, also an
// early designation by its year written whole.
TEST(Driver, SurveyEraObjectsFoundByEitherForm) {
  std::vector<std::string> packed, readable;
  for (const Object& o : kObjects) {
    packed.push_back(o.packed);
    readable.push_back(o.readable);
  }
  readable.push_back("1899 CA");
  for (const std::vector<std::string>* names : {&packed, &readable}) {
    std::string list;
    for (const std::string& name : *names) list += (list.empty() ? "" : ",") + name;
    SCOPED_TRACE(list);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(kObjects));
    const RunResult run = RunKelvane({"-q", "--only", list, "MPCORB.DAT"}, std::nullopt,
                                     dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FilesOf(dir.path()).size(), kObjects.size() + 1);  // and the input
  }
}

// An edition in which 2026 CA620 and 2026 CL591673 have been numbered prunes their files,
// under either naming, and keeps every other. The faults guarded: a name with "_" or of
// 12 characters that the prune cannot hold, so the file stays behind.
TEST(Driver, SurveyEraObjectNumberedSincePruned) {
  std::vector<Object> next(kObjects.begin() + 1, kObjects.end());
  next.erase(next.begin() + 1);  // _QCzzzz
  next.push_back({"~000a", "(620036)", "620036", "(620036)"});
  next.push_back({"~000b", "(620037)", "620037", "(620037)"});
  for (const bool unpacked : {false, true}) {
    const std::string naming = unpacked ? "unpacked" : "packed";
    SCOPED_TRACE(naming);
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(kObjects));
    ASSERT_EQ(RunKelvane({"-q", "--names", naming, "MPCORB.DAT"}, std::nullopt, dir.path())
                  .status,
              0);
    WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database(next));
    // Two of seven objects gone pass the prune's bound only when it is given.
    // -q -v: the files written and pruned named, and no summary after a run that went well.
    const RunResult run = RunKelvane(
        {"-qv", "--prune", "--max-prune", "2", "--names", naming, "MPCORB.DAT"}, std::nullopt,
        dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string first = unpacked ? "2026CA620" : "_QC0000";
    const std::string second = unpacked ? "2026CL591673" : "_QCzzzz";
    const std::string written = unpacked ? "kelvane: 620036: new\nkelvane: 620037: new\n"
                                         : "kelvane: ~000a: new\nkelvane: ~000b: new\n";
    EXPECT_EQ(run.err,
              written + "kelvane: " + first + ": pruned\nkelvane: " + second + ": pruned\n");
    std::map<std::string, std::string> files = FilesOf(dir.path());
    files.erase("MPCORB.DAT");
    EXPECT_EQ(files.size(), next.size());
    for (const Object& o : next) EXPECT_EQ(files.count(unpacked ? o.unpacked : o.packed), 1u);
  }
}

// The comet file's Hale-Bopp line under another designation (columns 1-12, 103-158).
std::string CometLine(const std::string& packed, const std::string& designation) {
  std::string line = ReadFileBytes(std::string(KELVANE_TESTDATA) + "/../samples/CometEls.txt");
  line = line.substr(line.find("    CJ95O010"));
  line = line.substr(0, line.find('\n'));
  line.replace(0, 12, std::string(12 - packed.size(), ' ') + packed);
  line.replace(102, 56, designation + std::string(56 - designation.size(), ' '));
  return line + "\n";
}

// Two comets that the eight-letter cut gives one name: with --names unpacked each keeps
// its file; without, the loss is told in one line before the summary, which counts it as
// failed, status 1. A second set of the same comet is no loss. The faults guarded: an
// object lost silently, counted "changed"; a repeat of one object taken for a loss.
TEST(Driver, CometsSharingAFileNameAreToldOrKeptApart) {
  const std::string yt4130 = CometLine("P_WY0Mpc", "P/2032 YT4130");
  std::string yt4131 = CometLine("P_WY0Mq1", "P/2032 YT4131");
  yt4131[38] = yt4131[38] == '9' ? '8' : '9';  // another orbit: the last digit of q
  const struct {
    std::string input;
    std::vector<std::string> options;
    int status;
    std::vector<std::string> files;
    std::string lost;
    testkit::SetCounts counts;
  } cases[] = {
      {yt4130 + yt4131, {}, 1, {"P2032YT4.ELM"},
       "kelvane: CometEls.txt: lost 1 object to a shared file name: P2032YT4.ELM of P/2032 "
       "YT4130 replaced by P/2032 YT4131; --names unpacked keeps every object\n",
       {.created = 1, .failed = 1}},
      {yt4130 + yt4131, {"--names", "unpacked"}, 0, {"P2032YT4130.ELM", "P2032YT4131.ELM"}, "",
       {.created = 2}},
      {yt4130 + yt4130, {}, 0, {"P2032YT4.ELM"}, "", {.created = 1, .unchanged = 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "packed" : "unpacked");
    ScopedTempDir dir;
    WriteFileBytes(dir.PathOf("CometEls.txt"), c.input);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"-q", "CometEls.txt"});
    const RunResult run = RunKelvane(args, std::nullopt, dir.path());
    EXPECT_EQ(run.status, c.status);
    // -q: the summary only after the line of a loss.
    EXPECT_EQ(testkit::MaskedTimes(run.err),
              c.lost.empty() ? "" : c.lost + Summary("CometEls.txt", c.counts));
    std::map<std::string, std::string> files = FilesOf(dir.path());
    files.erase("CometEls.txt");
    ASSERT_EQ(files.size(), c.files.size());
    for (const std::string& name : c.files) EXPECT_EQ(files.count(name), 1u) << name;
  }
}

// Under --names unpacked a damaged packed designation that does not unpack keeps its
// name, which may be another object's unpacked one; two blocks may give one file name.
// Each loss is told, without the pointer to --names unpacked, which cannot help there.
TEST(Driver, SharedNamesOfTheDatabaseAndTheBlocksAreTold) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("MPCORB.DAT"), Database({{"00433", "(433) Eros", "", ""},
                                                     {"433", "(433) Eros", "", ""}}));
  RunResult run =
      RunKelvane({"-q", "--names", "unpacked", "MPCORB.DAT"}, std::nullopt, dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: MPCORB.DAT: lost 1 object to a shared file name: 433 of 00433 replaced "
            "by 433\n" +
                Summary("MPCORB.DAT", {.created = 1, .failed = 1}));

  std::string blocks;
  for (const std::string name : {"C/2010 X1", "C/2010 X1a"}) {
    blocks += name + "\r\n";
    for (std::size_t k = 1; k < testkit::kComet.size(); ++k) blocks += testkit::kComet[k] + "\r\n";
    blocks += "\r\n";
  }
  WriteFileBytes(dir.PathOf("comets.txt"), blocks);
  run = RunKelvane({"-q", "comets.txt"},
                   std::string(testkit::kCometAnswers) + std::string(testkit::kCometAnswers),
                   dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(testkit::MaskedTimes(run.err),
            "kelvane: comets.txt: lost 1 object to a shared file name: C2010X1.ELM of C/2010X1 "
            "replaced by C/2010X1a\n" +
                Summary("comets.txt", {.created = 1, .failed = 1}));
}

// The sample comet file under --names unpacked: a file per comet, named as the manual
// lists them.
TEST(Driver, SampleCometFileUnderUnpackedNames) {
  ScopedTempDir dir;
  const RunResult run = RunKelvane(
      {"-q", "--names", "unpacked", std::string(KELVANE_TESTDATA) + "/../samples/CometEls.txt"},
      std::nullopt, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  const std::map<std::string, std::string> files = FilesOf(dir.path());
  EXPECT_EQ(files.size(), 955u);
  for (const char* name : {"C1995O1.ELM", "C2014UN271.ELM", "1P.ELM", "73P.ELM", "73P-BT.ELM",
                           "332P-A.ELM", "P2004V5-A.ELM"}) {
    EXPECT_EQ(files.count(name), 1u) << name;
  }
}

}  // namespace
}  // namespace kelvane
