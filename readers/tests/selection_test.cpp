// The names of --only against the identifiers the three inputs give: packed designations,
// numbers in every packed form, designations and names.

#include "readers/selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/designation_text.h"
#include "readers/name_spellings.h"

namespace kelvane {
namespace {

using Names = std::vector<std::string>;

// Identifiers as the readers take them from real lines: the database's packed designation
// and readable designation, the comet file's columns 1-12 and designation-and-name
// column, an element block's name line (no packed form).
constexpr ObjectIds kEros = {"00433", "(433) Eros"};
constexpr ObjectIds kNumber360001 = {"a0001", "(360001)"};
constexpr ObjectIds kNumber620061 = {"~000z", ""};
constexpr ObjectIds kNumber100001 = {"A0001", ""};
constexpr ObjectIds k2019AB1 = {"K19A01B", "2019 AB1"};
constexpr ObjectIds kHaleBopp = {"CJ95O010", "C/1995 O1 (Hale-Bopp)"};
constexpr ObjectIds kHalley = {"0001P", "1P/Halley"};
constexpr ObjectIds kBiela = {"0003Da", "3D-A/Biela"};
constexpr ObjectIds kFragment = {"PK04V05B", "P/2004 V5-B"};
constexpr ObjectIds kCeresBlock = {"", "(1) Ceres"};
constexpr ObjectIds kEleninBlock = {"", "  C/2010 X1 (Elenin)  "};
constexpr ObjectIds kProvisionalBlock = {"", "1997 XF11"};
// samples/MPCORB.DAT and samples/CometEls.txt.
constexpr ObjectIds kVesta = {"00004", "(4) Vesta"};
constexpr ObjectIds k29P = {"0029P", "29P/Schwassmann-Wachmann"};
constexpr ObjectIds k73PBT = {"0073Pbt0", "73P-BT/Schwassmann-Wachmann"};
constexpr ObjectIds kLinearHill = {"PK04V0500", "P/2004 V5 (LINEAR-Hill)"};
constexpr ObjectIds kLinearHillA = {"PK04V05a0", "P/2004 V5-A (LINEAR-Hill)"};
constexpr ObjectIds kLagerkvist = {"PJ96R020", "P/1996 R2 (Lagerkvist)"};
// The extended form of cycles from 620, and an early designation the MPC prints with A.
constexpr ObjectIds k2026CA620 = {"_QC0000", "2026 CA620"};
constexpr ObjectIds k1899CA = {"I99C00A", "A899 CA"};
constexpr ObjectIds kYT4130 = {"P_WY0Mpc", "P/2032 YT4130"};

TEST(Readers, SelectionByEachFormOfNameTakesItsObjectAndNoOther) {
  struct Case {
    std::string_view name;
    ObjectIds ids;
    bool selected;
  };
  const Case cases[] = {
      // Packed designations, exactly as written: letter case tells numbers apart.
      {"00433", kEros, true},
      {"a0001", kNumber360001, true},
      {"A0001", kNumber360001, false},
      {"K19A01B", k2019AB1, true},
      {"k19a01b", k2019AB1, false},
      {"CJ95O010", kHaleBopp, true},
      {"0001P", kHalley, true},
      // Numbers, plain or in parentheses, match every packed form of the number.
      {"433", kEros, true},
      {"(433)", kEros, true},
      {"0433", kEros, true},
      {"434", kEros, false},
      {"43", kEros, false},
      {"360001", kNumber360001, true},
      {"360001", {"a0001", ""}, true},
      {"100001", kNumber100001, true},
      {"360001", kNumber100001, false},
      {"620061", kNumber620061, true},
      {"620062", kNumber620061, false},
      {"1", kCeresBlock, true},
      {"00001", kCeresBlock, true},
      {"1", kHalley, false},  // a number is a minor planet's
      // Designations; blank runs count as one, letter case does not count.
      {"2019 AB1", k2019AB1, true},
      {"2019  AB1", k2019AB1, true},
      {" 2019 ab1 ", k2019AB1, true},
      {"2019 AB", k2019AB1, false},
      {"C/1995 O1", kHaleBopp, true},
      {"c/1995 o1", kHaleBopp, true},
      {"C/1995", kHaleBopp, false},
      {"1P", kHalley, true},
      {"2P", kHalley, false},
      {"3D-A", kBiela, true},
      {"3D", kBiela, false},
      {"P/2004 V5-B", kFragment, true},
      {"P/2004 V5", kFragment, false},
      {"C/2010 X1", kEleninBlock, true},
      {"1997 XF11", kProvisionalBlock, true},
      // Designation and name as written.
      {"(433) Eros", kEros, true},
      {"1P/Halley", kHalley, true},
      {"C/1995 O1 (Hale-Bopp)", kHaleBopp, true},
      {"(1) Ceres", kCeresBlock, true},
      // Names, in any letter case.
      {"Eros", kEros, true},
      {"EROS", kEros, true},
      {"Ero", kEros, false},
      {"Hale-Bopp", kHaleBopp, true},
      {"hale-bopp", kHaleBopp, true},
      {"Hale", kHaleBopp, false},
      {"Halley", kHalley, true},
      {"Biela", kBiela, true},
      {"Ceres", kCeresBlock, true},
      {"Elenin", kEleninBlock, true},
      {"Ceres", kEros, false},
      // Designations as the progress and dialogue lines print them, without blanks.
      {"C/1995O1", kHaleBopp, true},
      {"2019AB1", k2019AB1, true},
      {"2019AB", k2019AB1, false},
      {"C/2010X1", kEleninBlock, true},
      {"1997XF11", kProvisionalBlock, true},
      {"P/2004V5-B", kFragment, true},
      {"P/2004V5", kFragment, false},
      // A comet designation without its orbit type.
      {"1995 O1", kHaleBopp, true},
      {"1995O1", kHaleBopp, true},
      {"2010 X1", kEleninBlock, true},
      {"2004 V5-B", kFragment, true},
      {"2004 V5", kLinearHill, true},
      {"2004 V5", kLinearHillA, false},
      {"1996 R2", kLagerkvist, true},
      {"1997 XF11", kProvisionalBlock, true},
      {"1995 O2", kHaleBopp, false},
      {"1", kHalley, false},  // a numbered comet's designation keeps its letter
      // Number and name, with or without parentheses.
      {"433 Eros", kEros, true},
      {"0433  eros", kEros, true},
      {"(4) Vesta", kVesta, true},
      {"4 Vesta", kVesta, true},
      {"4 Eros", kEros, false},
      {"433 Vesta", kEros, false},
      {"1 Ceres", kCeresBlock, true},
      {"433 Eros", {"00433", ""}, false},  // the number alone does not say the name
      // A comet name with blank or hyphen.
      {"Hale Bopp", kHaleBopp, true},
      {"hale  bopp", kHaleBopp, true},
      {"HaleBopp", kHaleBopp, true},
      {"Schwassmann Wachmann", k73PBT, true},
      {"LINEAR Hill", kLinearHill, true},
      {"Hale Bop", kHaleBopp, false},
      {"-", kFragment, false},
      // P/name: every periodic comet of that name, numbered, fragment or provisional.
      {"P/Halley", kHalley, true},
      {"p/halley", kHalley, true},
      {"P/Schwassmann-Wachmann", k29P, true},
      {"P/Schwassmann Wachmann", k73PBT, true},
      {"P/LINEAR-Hill", kLinearHill, true},
      {"P/LINEAR-Hill", kLinearHillA, true},
      {"P/Lagerkvist", kLagerkvist, true},
      {"P/Hale-Bopp", kHaleBopp, false},  // C/1995 O1 is not periodic
      {"P/Biela", kBiela, false},         // nor is 3D-A
      {"C/Halley", kHalley, false},
      {"P/Eros", kEros, false},
      // The extended forms by either form; an early year as printed or whole, also where
      // the line has no readable designation to compare with.
      {"_QC0000", k2026CA620, true},
      {"_qc0000", k2026CA620, false},
      {"2026 CA620", k2026CA620, true},
      {"2026CA620", {"_QC0000", ""}, true},
      {"2026 CA621", k2026CA620, false},
      {"A899 CA", k1899CA, true},
      {"1899 CA", k1899CA, true},
      {"1899CA", {"I99C00A", ""}, true},
      {"P_WY0Mpc", kYT4130, true},
      {"P/2032 YT4130", {"P_WY0Mpc", ""}, true},
      {"P/2032 YT4131", kYT4130, false},
      {"(620036)", {"~000a", ""}, true},
  };
  for (const Case& c : cases) {
    Selection selection;
    selection.Add(c.name);
    EXPECT_EQ(selection.Selects(c.ids), c.selected)
        << "\"" << c.name << "\" for " << c.ids.packed << " \"" << c.ids.text << "\"";
    EXPECT_EQ(selection.Unmatched().empty(), c.selected) << c.name;
  }
}

// The list is split at commas, its names lose the blanks at their ends and empty ones are
// dropped; the names that matched nothing are given back as written, in their order, and
// a name matched once stays matched.
TEST(Readers, SelectionKeepsTheNamesThatMatchedNothingInTheirOrder) {
  Selection selection;
  selection.AddList(" Eros ,433,,nothing, 1P ,C/2099 A1,");
  EXPECT_FALSE(selection.empty());
  EXPECT_EQ(selection.Unmatched(), (Names{"Eros", "433", "nothing", "1P", "C/2099 A1"}));
  EXPECT_TRUE(selection.Selects(kEros));  // both "Eros" and "433"
  EXPECT_FALSE(selection.Selects(kHaleBopp));
  EXPECT_TRUE(selection.Selects(kHalley));
  EXPECT_FALSE(selection.Selects(kEleninBlock));
  EXPECT_EQ(selection.Unmatched(), (Names{"nothing", "C/2099 A1"}));
  EXPECT_TRUE(selection.Selects(kEros));
  EXPECT_EQ(selection.Unmatched(), (Names{"nothing", "C/2099 A1"}));

  Selection blank;
  blank.AddList(" , ,");
  EXPECT_TRUE(blank.empty());
}

// The texts a name is compared as, one row per form people write: the fault each guards
// is a form lost (no match) or a form made of a text that means something else.
TEST(Readers, SpellingsOfTheFormsPeopleWrite) {
  using Texts = std::vector<std::string>;
  struct Case {
    std::string_view name;
    Texts as_written;
    std::string_view run_in;
    bool comets_only;
  };
  const Case cases[] = {
      {" Eros ", {"Eros"}, "", false},
      {"Hale\xE2\x80\x93" "Bopp", {"Hale-Bopp"}, "", false},
      {"73P\xE2\x80\x94" "BT", {"73P-BT"}, "", false},
      {"Comet Hale-Bopp", {"Comet Hale-Bopp", "Hale-Bopp"}, "", true},
      {"COMET  1P", {"COMET  1P", "1P"}, "", true},
      {"Comet", {"Comet"}, "", false},
      {"Cometary", {"Cometary"}, "", false},
      {"1P/Halley (1982 U1)", {"1P/Halley (1982 U1)", "1P/Halley"}, "", false},
      {"(433) Eros (1898 DQ)", {"(433) Eros (1898 DQ)", "(433) Eros"}, "", false},
      {"Vesta (4)", {"Vesta (4)", "(4) Vesta"}, "", false},
      {"(433)", {"(433)"}, "", false},
      {"Eros (1898 (DQ))", {"Eros (1898 (DQ))"}, "", false},
      {"C/1995 O1 (Hale-Bopp)", {"C/1995 O1 (Hale-Bopp)", "C/1995 O1"}, "", false},
      {"C/1995 O1 Hale-Bopp", {"C/1995 O1 Hale-Bopp", "C/1995 O1 (Hale-Bopp)"}, "", false},
      {"C/1942EA Vaisala", {"C/1942EA Vaisala", "C/1942EA (Vaisala)"}, "", false},
      {"P/2004 V5-A LINEAR-Hill",
       {"P/2004 V5-A LINEAR-Hill", "P/2004 V5-A (LINEAR-Hill)"}, "", false},
      {"Comet C/1995 O1 Hale-Bopp",
       {"Comet C/1995 O1 Hale-Bopp", "C/1995 O1 Hale-Bopp", "C/1995 O1 (Hale-Bopp)"}, "", true},
      {"1P/Halley (1P/1982 U1)",
       {"1P/Halley (1P/1982 U1)", "1P/Halley"}, "", false},
      {"C/1995 O1", {"C/1995 O1"}, "", false},
      {"433Eros", {"433Eros"}, "(433) Eros", false},
      {"4vesta", {"4vesta"}, "(4) vesta", false},
      {"2040P-L", {"2040P-L"}, "", false},
      {"2019AB1", {"2019AB1"}, "", false},
      {"2026CA620", {"2026CA620"}, "", false},
      {"433EROS", {"433EROS"}, "", false},
      {"2007Ta418", {"2007Ta418"}, "", false},  // a digit after the letters: no name
      {"99999999999Eros", {"99999999999Eros"}, "", false},  // beyond every number
  };
  for (const Case& c : cases) {
    const NameSpellings spellings = Spellings(c.name);
    EXPECT_EQ(spellings.as_written, c.as_written) << c.name;
    EXPECT_EQ(spellings.run_in, c.run_in) << c.name;
    EXPECT_EQ(spellings.comets_only, c.comets_only) << c.name;
  }
}

// Digits run into a name count only while the name has matched nothing as written: a
// block named "433Eros" takes it, and the minor planet (433) Eros met after it does not.
TEST(Readers, SelectionReadsDigitsRunIntoANameOnlyWhileNothingMatchedAsWritten) {
  Selection selection;
  selection.Add("433Eros");
  EXPECT_TRUE(selection.Selects({"", "433Eros"}));
  EXPECT_FALSE(selection.Selects(kEros));

  Selection run_in;
  run_in.Add("433Eros");
  EXPECT_TRUE(run_in.Selects(kEros));
  EXPECT_TRUE(run_in.Unmatched().empty());
}

// A name that matches a comet and a minor planet is told once, whatever the inputs' order
// and however often each is met; the kind of a block's object comes from its designation,
// and after "Comet" a name takes comets only.
TEST(Readers, SelectionTellsTheNamesOfBothKinds) {
  constexpr ObjectIds kHalleyPlanet = {"02688", "(2688) Halley", ObjectKind::kMinorPlanet};
  constexpr ObjectIds kHalleyComet = {"0001P", "1P/Halley", ObjectKind::kComet};
  constexpr ObjectIds kHalleyBlock = {"", "1P/Halley"};
  Selection selection;
  selection.AddList("Halley,Eros,Comet Halley,1P");
  EXPECT_TRUE(selection.Selects(kHalleyPlanet));
  EXPECT_TRUE(selection.OfBothKinds().empty());
  EXPECT_TRUE(selection.Selects(kHalleyComet));
  EXPECT_TRUE(selection.Selects(kHalleyPlanet));
  EXPECT_TRUE(selection.Selects(kEros));
  EXPECT_EQ(selection.OfBothKinds(), Names{"Halley"});

  Selection blocks;
  blocks.AddList("Halley,Comet Halley");
  EXPECT_TRUE(blocks.Selects(kHalleyBlock));
  EXPECT_TRUE(blocks.OfBothKinds().empty());
  EXPECT_EQ(blocks.Unmatched(), Names{});

  Selection comets_only;
  comets_only.Add("Comet Eros");
  EXPECT_FALSE(comets_only.Selects(kEros));
  EXPECT_EQ(comets_only.Unmatched(), Names{"Comet Eros"});
}

// The near forms of an unmatched name: the forms of the objects met that differ from it in
// letter case, blanks and punctuation only, as written, each once, at most three; none once
// the name has matched, and none for a form that differs in a letter.
TEST(Readers, SelectionKeepsTheNearFormsOfAnUnmatchedName) {
  constexpr ObjectIds kCapitalF = {"K07TF8A", "2007 TA158"};
  constexpr ObjectIds kSmallF = {"K07Tf8A", "2007 TA418"};
  Selection selection;
  selection.AddList("k07tf8a,c1995o1,hale_bopp,2007_TA418,C/1995 O2,k07tf8b");
  for (const ObjectIds& ids : {kCapitalF, kSmallF, kHaleBopp, kHaleBopp, k2019AB1}) {
    selection.Selects(ids);
  }
  EXPECT_EQ(selection.NearForms("k07tf8a"), (Names{"K07TF8A", "K07Tf8A"}));
  EXPECT_EQ(selection.NearForms("c1995o1"), Names{"C/1995 O1"});
  EXPECT_EQ(selection.NearForms("hale_bopp"), Names{"Hale-Bopp"});
  EXPECT_EQ(selection.NearForms("2007_TA418"), Names{"2007 TA418"});
  EXPECT_EQ(selection.NearForms("C/1995 O2"), Names{});
  EXPECT_EQ(selection.NearForms("k07tf8b"), Names{});

  Selection many;
  many.Add("a_0001");
  for (std::string_view packed : {"A0001", "a0001", "A0001", "a000-1", "A-0001"}) {
    many.Selects({packed, ""});
  }
  EXPECT_EQ(many.NearForms("a_0001"), (Names{"A0001", "a0001", "a000-1"}));
  many.Selects(kNumber360001);  // nothing matches "a_0001": its hints stay
  EXPECT_EQ(many.NearForms("a_0001").size(), 3u);

  Selection matched;
  matched.AddList("K07Tf8A");
  matched.Selects(kSmallF);
  EXPECT_EQ(matched.NearForms("K07Tf8A"), Names{});
}

TEST(Readers, DesignationTextPackedNumbersInEveryForm) {
  struct Case {
    std::string_view packed;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"00001", 1},       {"00433", 433},     {"99999", 99999},   {"A0000", 100000},
      {"A0001", 100001},  {"Z9999", 359999},  {"a0000", 360000},  {"a0001", 360001},
      {"z9999", 619999},  {"~0000", 620000},  {"~0001", 620001},  {"~000z", 620061},
      {"~0010", 620062},  {"~zzzz", 620000 + 62u * 62 * 62 * 62 - 1},
      {"0433", {}},       {"004330", {}},     {"0043a", {}},      {"~00!0", {}},
      {"K19A01B", {}},    {"0001P", {}},      {" 0433", {}},      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(UnpackedNumber(c.packed), c.number) << c.packed;
}

TEST(Readers, DesignationTextWrittenNumbers) {
  struct Case {
    std::string_view text;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"433", 433},   {"(433)", 433},     {"0", 0},         {"00433", 433},
      {"15396335", 15396335},  // "~zzzz", the highest packed number
      {"15396336", {}}, {"(433", {}},     {"433)", {}},     {"4 33", {}},
      {"()", {}},       {"", {}},         {"-1", {}},       {"99999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrittenNumber(c.text), c.number) << c.text;
}

// The names of --names unpacked: one row per kind of packed designation, and the texts
// that must keep their packed name. The faults guarded: a cycle count above 360 (a
// lower-case tens digit) read as a letter, a survey taken for a provisional designation,
// a temporary designation unpacked into a year.
TEST(Readers, UnpackedDesignationOfEachKind) {
  struct Case {
    std::string_view packed;
    std::optional<std::string_view> unpacked;
  };
  const Case cases[] = {
      {"00433", "433"},         {"A0001", "100001"},        // numbered, above 100,000
      {"a0001", "360001"},      {"~0000", "620000"},        // above 360,000 and 620,000
      {"~zzzz", "15396335"},                                // the highest packed number
      {"K07Tf8A", "2007TA418"}, {"K07TF8A", "2007TA158"},   // cycles above and below 360
      {"K19A01B", "2019AB1"},   {"J95X00A", "1995XA"},      // cycle 1; cycle 0 unwritten
      {"I99A00Z", "1899AZ"},    {"K25Yz9Z", "2025YZ619"},   // the ends of the ranges
      {"PLS2040", "2040P-L"},   {"T1S3138", "3138T-1"},     // surveys
      {"T2S1010", "1010T-2"},   {"T3S4101", "4101T-3"},
      {"UKR0009", {}},          {"K07Z01A", {}},            // temporary; no half-month Z
      {"K07I01A", {}},          {"K07A01I", {}},            // never the letter I
      {"L07A01A", {}},          {"K7A01AB", {}},            // no 21st century; no year
      {"T4S3138", {}},          {"PLS204X", {}},            // no such survey; no number
      {"K07Tf8", {}},           {"", {}},
  };
  for (const Case& c : cases) {
    const std::optional<ShortString<12>> unpacked = UnpackedDesignation(c.packed);
    ASSERT_EQ(unpacked.has_value(), c.unpacked.has_value()) << c.packed;
    if (unpacked) {
      EXPECT_EQ(unpacked->view(), *c.unpacked) << c.packed;
    }
  }
}

TEST(Readers, DesignationTextGivesTheDesignationNameAndNumberOfAText) {
  struct Case {
    std::string_view text, designation, name;
    std::optional<std::uint32_t> number;
  };
  const Case cases[] = {
      {"(433) Eros", "(433)", "Eros", 433},
      {"(433)", "(433)", "", 433},
      {"(1) Ceres", "(1)", "Ceres", 1},
      {"(12a) X", "(12a) X", "", {}},
      {"2019 AB1", "2019 AB1", "", {}},
      {"C/1995 O1 (Hale-Bopp)", "C/1995 O1", "Hale-Bopp", {}},
      {"C/2010 X1 (Elenin)", "C/2010 X1", "Elenin", {}},
      {"1P/Halley", "1P", "Halley", {}},
      {"332P-A/Ikeya-Murakami", "332P-A", "Ikeya-Murakami", {}},
      {"P/2004 V5-B", "P/2004 V5-B", "", {}},
      {"A/2017 U7", "A/2017 U7", "", {}},
      {"288P", "288P", "", {}},
  };
  for (const Case& c : cases) {
    const DesignationParts parts = SplitDesignation(c.text);
    EXPECT_EQ(parts.designation, c.designation) << c.text;
    EXPECT_EQ(parts.name, c.name) << c.text;
    EXPECT_EQ(parts.number, c.number) << c.text;
  }
}

TEST(Readers, CometOrbitTypeAndTheDesignationWithoutIt) {
  struct Case {
    std::string_view designation;
    char type;
    std::string_view without;
  };
  const Case cases[] = {
      {"C/1995 O1", 'C', "1995 O1"},  {"P/2004 V5-B", 'P', "2004 V5-B"},
      {"A/2017 U7", 'A', "2017 U7"},  {"1P", 'P', ""},
      {"332P-A", 'P', ""},            {"3D-A", 'D', ""},
      {"2I", 'I', ""},                {"2019 AB1", 0, ""},
      {"(433)", 0, ""},               {"Q/2000 A1", 0, ""},
      {"P/", 0, ""},                  {"1P-", 0, ""},
      {"1P/Halley", 0, ""},           {"", 0, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CometOrbitType(c.designation), c.type) << c.designation;
    EXPECT_EQ(WithoutOrbitType(c.designation), c.without) << c.designation;
  }
}

}  // namespace
}  // namespace kelvane
