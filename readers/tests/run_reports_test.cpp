// The status line's text: the input's name and its cut, the object count, the share read,
// the time left and the time elapsed for an input of unknown size.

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
       999, " MPCORB.DAT: 1 object, 50% read"},
      {"time left from the first second, rounded", "MPCORB.DAT", mixed, 1, 4, 1000,
       " MPCORB.DAT: 1205 objects, 25% read, 3 s left"},
      {"nothing read yet: no time left", "MPCORB.DAT", mixed, 0, 4, 5000,
       " MPCORB.DAT: 1205 objects, 0% read"},
      {"the share floors, a minute and more", "big.dat", mixed, 1, 3, 40'000,
       " big.dat: 1205 objects, 33% read, 1 min 20 s left"},
      {"more read than the size said", "grown.dat", mixed, 9, 4, 2000,
       " grown.dat: 1205 objects, 100% read, 0 s left"},
      {"unknown size: the time elapsed", "-", mixed, 500, 0, 61'999,
       " standard input: 1205 objects, 1 min 01 s"},
      {"a name of 32 characters whole", name32, mixed, 0, 0, 0,
       " " + name32 + ": 1205 objects, 0 s"},
      {"a longer name keeps its end", "/data/" + name32, mixed, 0, 0, 0,
       " ..." + name32.substr(3) + ": 1205 objects, 0 s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusText(c.input, c.tally, c.read, c.size, milliseconds(c.ms)), c.text) << c.what;
  }
}

}  // namespace
}  // namespace kelvane
