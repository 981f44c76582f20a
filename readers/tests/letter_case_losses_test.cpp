// What a reader makes of the letter case of the directory's names: each object lost to
// another whose name differs in letter case only is counted and told in one line.

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

#include "output/elm_directory.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_run.h"
#include "testkit/captured_console.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

// Converts database lines under the packed designations packed, in a fresh file of dir,
// into dir as a directory whose names fare as letter_case says.
ReaderTally ConvertNamed(const testkit::ScopedTempDir& dir,
                         std::initializer_list<const char*> packed,
                         platform::LetterCase letter_case, testkit::CapturedConsole& console) {
  std::string lines;
  for (const char* name : packed) lines += testkit::DesignatedAs(testkit::kCeres, name);
  const std::string input = dir.PathOf("MPCORB.DAT");
  testkit::WriteFileBytes(input, lines);
  ElmDirectoryOptions options;
  options.path = dir.path();
  options.letter_case = letter_case;
  const std::unique_ptr<ElmDirectory> output = ElmDirectory::Open(options, console);
  ReaderTally result;
  if (!output) {
    ADD_FAILURE() << "the directory does not open";
    return result;
  }
  ReadMPCOrb(input, ReaderContext{console, *output}, result);
  return result;
}

// The database reader with a ledger, as the program gives it in a directory that ignores
// letter case: each loss is counted and kept for the one line at the end, naming both
// objects, and fails the run; nothing is said per object. A loss is what the earlier name
// holds when read back, so a directory taken for one that ignores letter case but that
// keeps the names apart (ext4 here; a planted probe once made one look so) loses nothing
// and reports nothing. The fault guarded: losses cried for files that all stand.
TEST(Readers, CaseLedgerOfTheDatabaseReaderReportsEachLoss) {
  testkit::ScopedTempDir dir;
  const bool ignores = dir.IgnoresLetterCase();
  testkit::CapturedConsole console;
  const ReaderTally result =
      ConvertNamed(dir, {"A0001", "a0001", "K07TF8A", "K07Tf8A", "00433", "00433"},
                   platform::LetterCase::kIgnored, console);
  EXPECT_EQ(console.Err(), "");
  EXPECT_EQ(result.files_lost, ignores ? 2 : 0);
  if (ignores) {
    EXPECT_EQ(LetterCaseLosses("MPCORB.DAT", result),
              "kelvane: MPCORB.DAT: lost 2 objects, as the directory ignores letter case: A0001 "
              "replaced by a0001, K07TF8A by K07Tf8A; --names unpacked keeps every object");
  }
  EXPECT_EQ(result.sets_written, 6);
  EXPECT_EQ(result.failed(), ignores);
}

// Where the program cannot tell whether the directory ignores letter case, it keeps the
// ledger but counts a loss only when both names open one file after the write: where the
// directory keeps A0001 and a0001 apart (ext4) nothing is reported, where it does not
// (Windows, Wine) each loss is. The faults guarded: a loss cried for two files that both
// stand, and a loss kept silent.
TEST(Readers, UnsureLetterCaseCountsALossOnlyWhereBothNamesOpenOneFile) {
  testkit::ScopedTempDir dir;
  const bool ignores = dir.IgnoresLetterCase();
  testkit::CapturedConsole console;
  const ReaderTally result = ConvertNamed(dir, {"A0001", "a0001", "K07TF8A", "K07Tf8A", "00433"},
                                          platform::LetterCase::kUnknown, console);
  EXPECT_EQ(console.Err(), "");
  EXPECT_EQ(result.files_lost, ignores ? 2 : 0);
  EXPECT_EQ(result.first_losses.size(), ignores ? 2u : 0u);
  EXPECT_EQ(result.sets_written, 5);
  EXPECT_EQ(result.failed(), ignores);
}

// The one line of losses names three pairs at most and counts the rest; one loss is "1
// object". The fault guarded: a line per object again, or a count that leaves out the
// pairs it names.
TEST(Readers, LetterCaseLossesNameThreePairsAndCountTheRest) {
  ReaderTally one;
  one.files_lost = 1;
  one.first_losses = {{"K07TF8A", "K07Tf8A"}};
  EXPECT_EQ(LetterCaseLosses("-", one),
            "kelvane: standard input: lost 1 object, as the directory ignores letter case: K07TF8A replaced by "
            "K07Tf8A; --names unpacked keeps every object");
  ReaderTally many;
  many.files_lost = 4126;
  many.first_losses = {{"A0001", "a0001"}, {"A0002", "a0002"}, {"A0003", "a0003"}};
  EXPECT_EQ(LetterCaseLosses("MPCORB.DAT", many),
            "kelvane: MPCORB.DAT: lost 4126 objects, as the directory ignores letter case: A0001 replaced by "
            "a0001, A0002 by a0002, A0003 by a0003 and 4123 more; --names unpacked keeps "
            "every object");
}

}  // namespace
}  // namespace kelvane
