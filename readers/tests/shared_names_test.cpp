#include "readers/shared_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane {

namespace {

// A name held by another object gives that object back, once, and the name then holds
// the new one; the same object again gives nothing. The faults guarded: a repeat of one
// object taken for a loss, a loss told twice, the holder not following the file.
TEST(SharedNames, TellsTheObjectWhoseFileAnotherTookOver) {
  SharedNames names;
  EXPECT_FALSE(names.Record("P2032YT4.ELM", {"P/2032YT4130", "P/2032 YT4130"}));
  EXPECT_FALSE(names.Record("P2032YT4.ELM", {"P/2032YT4130", "P/2032  YT4130"}));
  EXPECT_EQ(names.Record("P2032YT4.ELM", {"P/2032YT4131", "P/2032 YT4131"}), "P/2032 YT4130");
  EXPECT_FALSE(names.Record("P2032YT4.ELM", {"P/2032YT4131", "P/2032 YT4131"}));
  EXPECT_EQ(names.Record("P2032YT4.ELM", {"P/2032YT4130", "P/2032 YT4130"}), "P/2032 YT4131");
  EXPECT_FALSE(names.Record("P2032YT4130.ELM", {"P/2032YT4130", "P/2032 YT4130"}));
}

// The database's unpacked names against a damaged line's packed name of the same text, in
// either order and again, among many names: the unpacked object is the designation the
// name packs to. A name of no unpacked form ("UKR0009") meets none.
TEST(SharedNames, UnpackedNamesMeetOnlyAPackedNameOfTheirForm) {
  for (const bool unpacked_first : {true, false}) {
    SCOPED_TRACE(unpacked_first ? "unpacked first" : "packed first");
    SharedNames names;
    for (int n = 1000; n < 21000; ++n) EXPECT_FALSE(names.RecordUnpacked(std::to_string(n)));
    EXPECT_FALSE(names.Record("UKR0009", {"UKR0009", "UKR0009"}));
    EXPECT_FALSE(names.RecordUnpacked("2026CA620"));
    if (unpacked_first) {
      EXPECT_FALSE(names.RecordUnpacked("433"));
      EXPECT_EQ(names.Record("433", {"433", "433"}), "00433");
    } else {
      EXPECT_FALSE(names.Record("433", {"433", "433"}));
      EXPECT_EQ(names.RecordUnpacked("433"), "433");
      EXPECT_FALSE(names.RecordUnpacked("433"));
      EXPECT_EQ(names.Record("433", {"433", "433"}), "00433");
    }
    EXPECT_FALSE(names.Record("433", {"433", "433"}));
    EXPECT_EQ(names.RecordUnpacked("433"), "433");
    EXPECT_EQ(names.Record("2026CA620", {"2026CA620", "2026CA620"}), "_QC0000");
    EXPECT_EQ(names.Record("1999", {"1999", "1999"}), "01999");
    EXPECT_FALSE(names.Record("999", {"999", "999"}));
  }
}

}  // namespace
}  // namespace kelvane
