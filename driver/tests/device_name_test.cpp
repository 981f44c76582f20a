// Names that Windows gives to devices, met as ELM file names through the real program: a
// database line designated AUX or CON and an element block named COM1. On Windows they
// opened the console or a serial port and the run hung reading it; they are refused there
// at once, and written as ordinary files everywhere else.

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

const std::string kTwelve = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";
const std::string kBlock = KELVANE_TESTDATA "/blocks/starjs-C2010X1-Elenin.txt";

// text with every line that starts with from starting with to instead.
std::string Renamed(const std::string& text, const std::string& from, const std::string& to) {
  return std::regex_replace(text, std::regex("(^|\n)" + from), "$1" + to);
}

TEST(Driver, WindowsDeviceNamesAreRefusedAtOnceOnWindowsOnly) {
  ScopedTempDir dir;
  // The designation is the ELM file's name: "00001" and "00002" become AUX and CON.
  WriteFileBytes(
      dir.PathOf("MPCORB.DAT"),
      Renamed(Renamed(ReadFileBytes(kTwelve), "00001  ", "AUX    "), "00002  ", "CON    "));
  WriteFileBytes(dir.PathOf("comets.txt"),
                 Renamed(ReadFileBytes(kBlock), "    C/2010 X1 \\(Elenin\\)", "    COM1"));
  const auto start = std::chrono::steady_clock::now();
  const RunResult run = RunKelvane({"comets.txt", "MPCORB.DAT"}, "2010 X1\n10.0\n\n", dir.path());
  const auto took = std::chrono::steady_clock::now() - start;

  std::vector<std::string> expected = {"00003", "00004", "00005", "00006", "00007", "00008",
                                       "00009", "00010", "00011", "00012", "MPCORB.DAT",
                                       "comets.txt"};
#ifdef _WIN32
  EXPECT_LT(took, std::chrono::seconds(1)) << "the run must not wait on a device";
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find(
                "kelvane: COM1.ELM: can not create the ELM file: it is a device name on Windows\n"),
            std::string::npos)
      << run.err;
  for (const char* name : {"AUX", "CON"}) {
    EXPECT_NE(run.err.find("kelvane: " + std::string(name) + ": can not create the ELM file" +
                           ": it is a device name on Windows\n"),
              std::string::npos)
        << run.err;
  }
#else
  static_cast<void>(took);
  EXPECT_EQ(run.status, 0) << run.err;
  // Elsewhere they are names like any other: nothing is said but the two summaries.
  EXPECT_EQ(testkit::MaskedTimes(run.err), testkit::Summary("comets.txt", {.created = 1}) +
                                               testkit::Summary("MPCORB.DAT", {.created = 12}));
  expected.insert(expected.begin() + 10, {"AUX", "COM1.ELM", "CON"});
#endif
  EXPECT_EQ(dir.Files(), expected);
}

}  // namespace
}  // namespace kelvane
