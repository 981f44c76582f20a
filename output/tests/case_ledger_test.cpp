#include "output/case_ledger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>


namespace kelvane {
namespace {

TEST(Output, CaseLedgerReportsANameReplacedByOneThatDiffersInCaseOnly) {
  struct Step {
    const char* name;
    const char* lost;  // "" when nothing is lost
  } const steps[] = {
      {"A0001", ""},        {"a0001", "A0001"},  // 100001 and 360001 are one file
      {"a0001", ""},                             // the same object again: no loss
      {"A0001", "a0001"},                        // the file changes hands once more
      {"K07TF8A", ""},      {"K07Tf8A", "K07TF8A"},
      {"00433", ""},        {"C1995O1.ELM", ""},
      {"~0000", ""},        {"~000A", ""},       {"~000a", "~000A"},
      {"", ""},             {"a-name-longer-than-kept", ""},
  };
  CaseLedger ledger;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(ledger.Record(s.name).value_or(""), s.lost);
  }
}

TEST(Output, CaseLedgerHoldsAWholeDatabaseOfNames) {
  CaseLedger ledger;
  const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  int lost = 0;
  for (int n = 0; n < 62 * 62 * 62; ++n) {
    const std::string name = {'~', digits[n / 3844], digits[n / 62 % 62], digits[n % 62]};
    lost += ledger.Record(name).has_value();
  }
  // Of the 62 characters 26 pairs fold together in each of the three places.
  EXPECT_EQ(lost, 62 * 62 * 62 - 36 * 36 * 36);
}

}  // namespace
}  // namespace kelvane
