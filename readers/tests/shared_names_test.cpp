#include "readers/shared_names.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane {
namespace {

// A name held by another object gives that object back, once, and the name then holds
// the new one; the same object again gives nothing. Through many names, so that the table
// has grown (a slot lost in the growth would hide a loss), and for names of both kinds:
// the database's, held as keys, and the ".ELM" names of the comet and block readers.
TEST(SharedNames, TellsTheObjectWhoseFileAnotherTookOver) {
  SharedNames names;
  for (int n = 0; n < 20000; ++n) {
    const std::string number = std::to_string(n);
    ASSERT_FALSE(names.Record(number, {number, number})) << number;
  }
  EXPECT_FALSE(names.Record("433", {"433", "433"}));  // the same object again
  EXPECT_EQ(names.Record("433", {"00433", "00433"}), "433");
  EXPECT_FALSE(names.Record("433", {"00433", "00433"}));
  EXPECT_EQ(names.Record("433", {"433", "433"}), "00433");
  EXPECT_EQ(names.Record("19999", {"K26C00A", "K26C00A"}), "19999");

  EXPECT_FALSE(names.Record("P2032YT4.ELM", {"P/2032YT4130", "P/2032 YT4130"}));
  EXPECT_FALSE(names.Record("P2032YT4.ELM", {"P/2032YT4130", "P/2032  YT4130"}));
  EXPECT_EQ(names.Record("P2032YT4.ELM", {"P/2032YT4131", "P/2032 YT4131"}), "P/2032 YT4130");
  EXPECT_FALSE(names.Record("P2032YT4130.ELM", {"P/2032YT4130", "P/2032 YT4130"}));
}

}  // namespace
}  // namespace kelvane
