// The status line's text: the input's name and its cut, the object count, the share read,
// the time left and the time elapsed for an input of unknown size; the summary line's
// counts.

#include "readers/run_reports.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "readers/reader_run.h"

namespace kelvane {
namespace {

using std::chrono::milliseconds;

TEST(Readers, StatusTextCountsTheObjectsAndTheTimeLeft) {
  ReaderTally one_object;
  one_object.sets_written = 1;
  ReaderTally mixed;  // written, skipped and failed sets all count as objects
  mixed.sets_written = 1200;
  mixed.files_unchanged = 1000;
  mixed.sets_skipped = 3;
  mixed.files_failed = 2;
  mixed.files_lost = 7;
  const std::string name32(32, 'n');
  struct Case {
    const char* what;
    std::string input;
    const ReaderTally& tally;
    std::uint64_t read, size;
    long long ms;
    std::string text;
  };
  const Case cases[] = {
      {"one object, nothing left to tell before a second", "MPCORB.DAT", one_object, 50, 100,
       999, "kelvane: MPCORB.DAT: 1 object, 50% read"},
      {"time left from the first second, rounded", "MPCORB.DAT", mixed, 1, 4, 1000,
       "kelvane: MPCORB.DAT: 1205 objects, 25% read, 3 s left"},
      {"nothing read yet: no time left", "MPCORB.DAT", mixed, 0, 4, 5000,
       "kelvane: MPCORB.DAT: 1205 objects, 0% read"},
      {"the share floors, a minute and more", "big.dat", mixed, 1, 3, 40'000,
       "kelvane: big.dat: 1205 objects, 33% read, 1 min 20 s left"},
      {"more read than the size said", "grown.dat", mixed, 9, 4, 2000,
       "kelvane: grown.dat: 1205 objects, 100% read, 0 s left"},
      {"unknown size: the time elapsed", "-", mixed, 500, 0, 61'999,
       "kelvane: standard input: 1205 objects, 1 min 01 s"},
      {"a name of 32 characters whole", name32, mixed, 0, 0, 0,
       "kelvane: " + name32 + ": 1205 objects, 0 s"},
      {"a longer name keeps its end", "/data/" + name32, mixed, 0, 0, 0,
       "kelvane: ..." + name32.substr(3) + ": 1205 objects, 0 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusText(c.input, c.tally, c.read, c.size, milliseconds(c.ms)), c.text) << c.what;
  }
}

// The summary line: every set met counted once, files as they are on disk. The faults
// guarded: a file lost to letter case counted as written, a decoding failure not counted,
// the sets' total apart from its parts, the pruned count out of its place.
TEST(Readers, SummaryLineCountsEverySetOnce) {
  auto tally = [](int written, int changed, int unchanged, int skipped, int failed) {
    ReaderTally t;
    t.sets_written = written;
    t.files_changed = changed;
    t.files_unchanged = unchanged;
    t.sets_skipped = skipped;
    t.files_failed = failed;
    return t;
  };
  ReaderTally lost = tally(4, 1, 0, 0, 0);  // A0001 new, a0001 over it, two more new
  lost.files_lost = 1;
  ReaderTally undecoded = tally(1, 0, 0, 0, 0);
  undecoded.sets_failed = 1;
  ReaderTally pruned = tally(4998, 0, 4998, 0, 0);
  pruned.pruning = true;
  pruned.files_pruned = 3;
  ReaderTally named = pruned;
  named.dry_run = true;
  struct Case {
    const char* what;
    std::string input;
    ReaderTally tally;
    std::string line;
  };
  const Case cases[] = {
      {"the form of a repeat run", "MPCORB.DAT", tally(4998, 20, 4968, 0, 0),
       "kelvane: MPCORB.DAT: 4998 sets: 10 new, 20 changed, 4968 unchanged, 0 skipped, 0 "
       "failed in 0.21 s"},
      {"one set", "-", tally(1, 0, 0, 0, 0),
       "kelvane: standard input: 1 set: 1 new, 0 changed, 0 unchanged, 0 skipped, 0 failed in "
       "0.21 s"},
      {"nothing", "page.html", tally(0, 0, 0, 0, 0),
       "kelvane: page.html: 0 sets: 0 new, 0 changed, 0 unchanged, 0 skipped, 0 failed in 0.21 "
       "s"},
      {"skipped and failed files", "CometEls.txt", tally(3, 0, 1, 2, 1),
       "kelvane: CometEls.txt: 6 sets: 2 new, 0 changed, 1 unchanged, 2 skipped, 1 failed in "
       "0.21 s"},
      {"a file lost to letter case", "MPCORB.DAT", lost,
       "kelvane: MPCORB.DAT: 4 sets: 3 new, 0 changed, 0 unchanged, 0 skipped, 1 failed in "
       "0.21 s"},
      {"a set that did not decode", "blocks.txt", undecoded,
       "kelvane: blocks.txt: 2 sets: 1 new, 0 changed, 0 unchanged, 0 skipped, 1 failed in "
       "0.21 s"},
      {"pruned", "MPCORB.DAT", pruned,
       "kelvane: MPCORB.DAT: 4998 sets: 0 new, 0 changed, 4998 unchanged, 0 skipped, 0 failed, "
       "3 pruned in 0.21 s"},
      {"a dry run", "MPCORB.DAT", named,
       "kelvane: MPCORB.DAT: 4998 sets: would be 0 new, 0 changed, 4998 unchanged, 0 skipped, 0 failed, "
       "3 to prune in 0.21 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SummaryLine(c.input, c.tally, 0.214), c.line) << c.what;
  }
}

}  // namespace
}  // namespace kelvane
