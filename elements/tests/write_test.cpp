// The ELM line of a record and how Write hands it on, through a destination in memory:
// the columns, the tidied names, the console for an empty name, the record kept when the
// destination refuses the name.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "testkit/sample_record.h"
#include "text/console.h"
#include "testkit/captured_console.h"

namespace kelvane {
namespace {

using testkit::CapturedConsole;
using testkit::MinorPlanet;
using Status = WriteResult::Status;

const std::string& kMinorPlanetLine = testkit::kMinorPlanetElmLine;

// A comet block without an epoch and without a reference line.
OrbitType Comet() {
  OrbitType r;
  r.Name.assign("C/2099A1");
  r.ShortName.assign("2099 A1");
  r.Comet = true;
  // The epoch field takes the same value as Tp, so 2488070.4321 stands twice in kCometLine, with 7
  // and with 5 decimals.
  r.Tp = r.JDEpoch = 2488070.4321;
  r.q = 0.5;
  r.e = 0.9995;
  r.i = 1.7453292519943295;
  r.w = 3.490658503988659;
  r.o = 0.17453292519943295;
  // m0 and kmag share one field: 10.0 times 10000 plus 5.5 gives the 100005.5 in kCometLine.
  r.m0 = 5.5f;
  r.kmag = 10.0f;
  r.T0 = 2000.0f;
  return r;
}
// Columns 1-10 hold the name, left-aligned, 11-20 the short name, right-aligned, and 21 a 1 for a
// comet or a 0 otherwise, hence the second 1 after "2099 A1". The final blank stands before the
// reference, which is empty here.
const std::string kCometLine =
    "C/2099A1     2099 A11 2488070.4321000  0.500000000 0.9995000 1.74532925 3.49065850 "
    "0.17453293  100005.5 2000.0 2488070.43210 ";

// ELM files in memory: what each name holds, as a directory that takes every name would
// keep it; or, with refusal set, the refusal of every name, as the directory gives it.
class MemoryFiles final : public ElmDestination {
 public:
  explicit MemoryFiles(Console& console) : console_(console) {}
  WriteResult WriteElmFile(std::string_view name, std::string_view line) override {
    ++calls;
    if (!refusal.empty()) return {Status::kCannotCreate, WriteResult::Scope::kName, refusal};
    files[std::string(name)] = std::string(line);
    return {};
  }
  Console& console() override { return console_; }

  std::map<std::string, std::string> files;
  std::string refusal;
  int calls = 0;

 private:
  Console& console_;
};

std::string Line(const OrbitType& r) {
  char out[kMaxElmLine];
  // FormatElmLine returns the length with the CR LF included. Its record is const here: it pads
  // the text, while Write tidies the names themselves.
  return std::string(out, FormatElmLine(r, out));
}

TEST(Elements, WritesTheElmFileAndTidiesTheNames) {
  OrbitType provisional = MinorPlanet();
  provisional.Name.assign("2004 AB ");  // the database reader leaves a blank at the end
  provisional.ShortName.assign("K04A00B");
  struct Case {
    OrbitType record;
    std::string line;
    const char* name_after;
    const char* short_name_after;
  } const cases[] = {
      {MinorPlanet(), kMinorPlanetLine, "(12345)", "     12345"},
      {Comet(), kCometLine, "C/2099A1", "   2099 A1"},
      {provisional, "2004 AB      K04A00B0" + kMinorPlanetLine.substr(21), "2004 AB", "   K04A00B"},
  };
  for (const Case& c : cases) {
    OrbitType r = c.record;
    CapturedConsole console;
    MemoryFiles to(console.console());
    const WriteResult result = r.Write("OUT.ELM", to);
    EXPECT_EQ(result.status, Status::kCreated);
    EXPECT_EQ(result.reason, "");
    EXPECT_EQ(to.files, (std::map<std::string, std::string>{{"OUT.ELM", c.line + "\r\n"}}));
    EXPECT_EQ(r.Name.view(), c.name_after);
    EXPECT_EQ(r.ShortName.view(), c.short_name_after);
    EXPECT_EQ(console.Out(), "");
    EXPECT_EQ(console.Err(), "");
  }
  EXPECT_EQ(kMinorPlanetLine.size(), 158u);
  EXPECT_EQ(kCometLine.size(), 125u);
}

// Two names of ten characters fill columns 1-20 without a blank, so the line can be split by
// column but not at blanks. Empty names still take up their 20 columns.
TEST(Elements, NameColumnsHaveNoSeparator) {
  struct Case {
    const char* name;
    const char* short_name;
    bool comet;
    std::string first_columns;  // 1 to 21
  } const cases[] = {
      {"P/2099XN12", "2099XN12AB", true, "P/2099XN122099XN12AB1"},
      {"", "", false, std::string(20, ' ') + "0"},
  };
  for (const Case& c : cases) {
    OrbitType r = MinorPlanet();
    r.Name.assign(c.name);
    r.ShortName.assign(c.short_name);
    r.Comet = c.comet;
    EXPECT_EQ(Line(r), c.first_columns + kMinorPlanetLine.substr(21) + "\r\n");
  }
}

TEST(Elements, WideNumberMovesLaterFields) {
  OrbitType wide_q = MinorPlanet();
  // Index 37 is column 38, so the expected line joins columns 1-37, the number and the old columns
  // from 51 on, which move right by one.
  wide_q.q = 1234.5;  // 14 characters in the 13 columns 38-50
  EXPECT_EQ(Line(wide_q), kMinorPlanetLine.substr(0, 37) + "1234.500000000" +
                              kMinorPlanetLine.substr(50) + "\r\n");

  OrbitType full_epoch = MinorPlanet();
  full_epoch.JDEpoch = 12345678.5;  // fills columns 111-124, touching the equinox
  EXPECT_EQ(Line(full_epoch), kMinorPlanetLine.substr(0, 103) + " 2000.012345678.50000" +
                                  kMinorPlanetLine.substr(124) + "\r\n");

  OrbitType huge = MinorPlanet();
  // From 10^36 on a number takes the scientific form, 26 characters whatever its field. Tp has the
  // 16 columns 22-37, so the rest moves right by 10.
  huge.Tp = -1e36;
  EXPECT_EQ(Line(huge), kMinorPlanetLine.substr(0, 21) + "-1.00000000000000004E+0036" +
                            kMinorPlanetLine.substr(37) + "\r\n");
}

TEST(Elements, EquinoxIsWrittenFromItsSinglePrecisionValue) {
  OrbitType r = MinorPlanet();
  r.T0 = 1999.95f;  // 1999.949951171875; the double 1999.95 would give 2000.0
  EXPECT_EQ(Line(r).substr(103, 7), " 1999.9");
}

TEST(Elements, EmptyFileNameWritesToStandardOutputInOrder) {
  CapturedConsole console;
  MemoryFiles to(console.console());
  console.console().WriteLine(" before");
  OrbitType r = Comet();
  EXPECT_EQ(r.Write("", to).status, Status::kCreated);
  console.console().WriteLine(" after");
  EXPECT_EQ(console.Out(), " before\n" + kCometLine + "\r\n after\n");
  EXPECT_EQ(to.calls, 0);
  EXPECT_EQ(r.Name.view(), "C/2099A1");
  EXPECT_EQ(r.ShortName.view(), "   2099 A1");
}

TEST(Elements, NameThatIsRefusedLeavesTheRecordAsItWas) {
  struct Case {
    const char* what;
    std::string_view file_name;
    const char* refusal;  // the destination's
    int calls;            // of the destination
  } const cases[] = {
      {"refused by the destination", "2004AB", "it is a directory", 1},
      {"a NUL in the name, refused as the system would", std::string_view("2004\0AB", 7), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OrbitType r = MinorPlanet();
    r.Name.assign("2004 AB ");
    r.ShortName.assign("K04A00B");
    CapturedConsole console;
    MemoryFiles to(console.console());
    to.refusal = c.refusal;
    const WriteResult result = r.Write(c.file_name, to);
    EXPECT_EQ(result.status, Status::kCannotCreate);
    EXPECT_EQ(result.reason, *c.refusal ? c.refusal : "Invalid argument");
    EXPECT_EQ(to.calls, c.calls);
    EXPECT_EQ(console.Out(), "");  // nothing reported: that is the caller's
    EXPECT_EQ(console.Err(), "");
    EXPECT_EQ(r.Name.view(), "2004 AB ");  // the record is left exactly as it was
    EXPECT_EQ(r.ShortName.view(), "K04A00B");
  }
}

}  // namespace
}  // namespace kelvane
