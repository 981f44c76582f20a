#include "elements/designation_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace kelvane {
namespace {

// Every form the MPC packs a designation in, with the MPC's own examples, held both ways:
// each packed form unpacks to its readable designation and packs back to itself, so that a
// rule that slips on one side (a cycle of 620 and more, a base-62 year, the skipped I, a
// lower-case fragment) shows at once.
struct Form {
  std::string_view packed, readable, why;
};
constexpr Form kForms[] = {
    {"00433", "433", "five digits"},
    {"G4060", "164060", "a capital for the ten thousands from 100,000"},
    {"n1415", "491415", "a small letter from 360,000"},
    {"~0000", "620000", "the first of the tilde form"},
    {"~000a", "620036", "a small letter as a base-62 digit, 36"},
    {"~AZaz", "3140113", "capitals and small letters as base-62 digits"},
    {"~0K8Q", "697402", ""},
    {"~zzzz", "15396335", "the last number that packs"},
    {"K23A12B", "2023 AB12", "a cycle in two digits"},
    {"K08Aa0A", "2008 AA360", "a small letter for the cycle's tens"},
    {"K07Tf8A", "2007 TA418", ""},
    {"K07TF8A", "2007 TA158", "letter case tells cycles apart"},
    {"J95X00A", "1995 XA", "cycle 0 is not written"},
    {"J98SG2S", "1998 SS162", ""},
    {"I99C00A", "A899 CA", "before 1925 the MPC prints A for the millennium"},
    {"J24Y00Z", "A924 YZ", "the last year printed so"},
    {"J25A00A", "1925 AA", "the first printed whole"},
    {"K25Yz9Z", "2025 YZ619", "the last cycle of the old form"},
    {"_QC0000", "2026 CA620", "the first cycle of the extended form"},
    {"_QC0aEM", "2026 CZ6190", "the last second letter of a cycle, Z = 24"},
    {"_QCzzzz", "2026 CL591673", "the last value of the extended form"},
    {"_AH9fZ7", "2010 HJ92809", "J follows H: no I among the second letters"},
    {"_0A0000", "2000 AA620", "the first year of the extended form"},
    {"_zA0000", "2061 AA620", "the last"},
    {"PLS2040", "2040 P-L", "the surveys"},
    {"T1S3138", "3138 T-1", ""},
    {"T2S1010", "1010 T-2", ""},
    {"T3S4101", "4101 T-3", ""},
    {"J95A010", "1995 A1", "a comet: its number and 0 for no fragment"},
    {"J94P01b", "1994 P1-B", "a comet's fragment in lower case"},
    {"K48X130", "2048 X13", ""},
    {"K33L89c", "2033 L89-C", ""},
    {"K88AA30", "2088 A103", "a comet numbered beyond 99"},
    {"0041P", "41P", "a numbered comet, as the comet file writes it"},
    {"0073Pbt", "73P-BT", "with two fragment letters"},
    {"CJ95O010", "C/1995 O1", "a comet with its orbit type"},
    {"CK14UR1N", "C/2014 UN271", "a comet under a minor planet's designation"},
    {"P_WY0Mpc", "P/2032 YT4130", "and in the extended form"},
    {"C_MPCmpc", "C/2022 PY122525", ""},
};

TEST(DesignationText, EveryPackedFormUnpacksAndPacksBack) {
  for (const Form& f : kForms) {
    const std::optional<DesignationText> readable = ReadableDesignation(f.packed);
    ASSERT_TRUE(readable) << f.packed << ": " << f.why;
    EXPECT_EQ(readable->view(), f.readable) << f.packed << ": " << f.why;
    const std::optional<DesignationText> packed = PackedDesignation(f.readable);
    ASSERT_TRUE(packed) << f.readable << ": " << f.why;
    EXPECT_EQ(packed->view(), f.packed) << f.readable << ": " << f.why;
  }
}

// Every packed form across its whole range, sampled: unpacked and packed back it is
// itself, and no two unpack alike. The faults guarded: a rule right at the examples but
// off elsewhere (a base-62 digit's value, the 25 second letters of a cycle, a century).
TEST(DesignationText, PackedFormsRoundTripOverTheirRanges) {
  constexpr std::string_view kDigits =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> packed;
  for (std::uint32_t n = 0; n < 15396336; n += 1009) {
    packed.push_back(PackedDesignation(std::to_string(n))->str());
  }
  for (char year : kDigits) {
    for (std::uint32_t value = year % 7; value < 62u * 62 * 62 * 62; value += 49999) {
      std::string p = {'_', year, "ABCDEFGHJKLMNOPQRSTUVWXY"[value % 24]};
      for (std::uint32_t place = 62 * 62 * 62; place > 0; place /= 62) {
        p.push_back(kDigits[value / place % 62]);
      }
      packed.push_back(p);
    }
  }
  for (std::string_view century : {"I", "J", "K"}) {
    for (int year = 0; year < 100; year += 11) {
      for (int cycle = 0; cycle < 620; cycle += 29) {
        for (char last : std::string_view("AZ0ab")) {
          std::string p(century);
          p += std::to_string(year / 10) + std::to_string(year % 10) + "C";
          p += kDigits[static_cast<std::size_t>(cycle / 10)];
          p += static_cast<char>('0' + cycle % 10);
          p += last;
          if (cycle == 0 && !IsUpper(last)) continue;  // a comet's number starts at 1
          packed.push_back(p);
        }
      }
    }
  }
  std::set<std::string> readables;
  for (const std::string& p : packed) {
    const std::optional<DesignationText> readable = ReadableDesignation(p);
    ASSERT_TRUE(readable) << p;
    EXPECT_TRUE(readables.insert(readable->str()).second) << p << " " << readable->view();
    const std::optional<DesignationText> back = PackedDesignation(*readable);
    ASSERT_TRUE(back) << p << " " << readable->view();
    EXPECT_EQ(back->view(), p) << readable->view();
  }
}

// The other ways a user writes a designation, and texts that are none.
TEST(DesignationText, PacksTheWaysAUserWritesADesignation) {
  struct Case {
    std::string_view readable;
    std::optional<std::string_view> packed;
    std::string_view why;
  };
  const Case cases[] = {
      {"(620036)", "~000a", "a number in parentheses"},
      {"1899 CA", "I99C00A", "an early year written whole"},
      {"2026CA620", "_QC0000", "without the blank after the year"},
      {"2040P-L", "PLS2040", ""},
      {"1999 CA620", {}, "no packed form holds a cycle of 620 before 2000"},
      {"2062 CA620", {}, "nor after 2061"},
      {"2026 CL591674", {}, "nor beyond the extended form's last value"},
      {"2026 CI620", {}, "never the letter I"},
      {"2026 ZA620", {}, "no half-month Z"},
      {"2026 ca620", {}, "letters as the MPC prints them"},
      {"2026 CA0620", {}, "no leading zero in a cycle"},
      {"15396336", {}, "beyond the last number"},
      {"1P/Halley", {}, "a designation with a name is no designation alone"},
      {"Eros", {}, ""},
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    const std::optional<DesignationText> packed = PackedDesignation(c.readable);
    ASSERT_EQ(packed.has_value(), c.packed.has_value()) << c.readable << ": " << c.why;
    if (packed) {
      EXPECT_EQ(packed->view(), *c.packed) << c.readable << ": " << c.why;
    }
  }
}

TEST(DesignationText, RefusesTextsThatNoRuleUnpacks) {
  for (std::string_view packed :
       {"UKR0009", "LSCTLZZ", "_QC000", "_QC00!0", "_QI0000", "_QZ0000", "K07I01A",
        "K07A01I", "L07A01A", "J95A000", "T4S3138", "0000P", "0041Q", "0041PABC",
        "QJ95O010", "433", ""}) {
    EXPECT_FALSE(ReadableDesignation(packed)) << packed;
  }
}

// The file names of --names unpacked: the readable designation without its blank, the
// early years whole as files of earlier versions are named, and no comet's designation.
TEST(DesignationText, UnpackedFileNamesOfTheNewForms) {
  struct Case {
    std::string_view packed;
    std::optional<std::string_view> name;
  };
  const Case cases[] = {
      {"_QC0000", "2026CA620"},  {"_QC0aEM", "2026CZ6190"}, {"_QCzzzz", "2026CL591673"},
      {"_AH9fZ7", "2010HJ92809"}, {"I99C00A", "1899CA"},    {"~000a", "620036"},
      {"~AZaz", "3140113"},      {"PLS2040", "2040P-L"},    {"J95A010", {}},
      {"0041P", {}},
  };
  for (const Case& c : cases) {
    const std::optional<ShortString<12>> name = UnpackedDesignation(c.packed);
    ASSERT_EQ(name.has_value(), c.name.has_value()) << c.packed;
    if (name) {
      EXPECT_EQ(name->view(), *c.name) << c.packed;
    }
  }
}

}  // namespace
}  // namespace kelvane
