#pragma once
// How the MPC writes the designation of an object, packed and readable: the parts of a
// designation-and-name text, the object name taken from it and the packed form of a minor
// planet's number.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/short_string.h"

namespace kelvane {

// Length of the designation of a numbered comet written "1P/Halley" or
// "332P-A/Ikeya-Murakami": digits, the orbit type letter, optionally "-" and fragment
// letters, then "/". 0 when text does not start so.
std::size_t NumberedCometDesignationLength(std::string_view text);

// The orbit type of a comet designation, as its letter: 'P' of "1P", "332P-A" and
// "P/2004 V5-B", 'C' of "C/1995 O1"; 0 for any other text ("2019 AB1", "(433)").
// Note: a designation with "/" counts only with a letter that the comet file uses there:
//       A, C, D, I, P or X.
char CometOrbitType(std::string_view designation);

// A comet designation without its orbit type: "1995 O1" of "C/1995 O1", "2004 V5-B" of
// "P/2004 V5-B"; empty for a numbered comet ("1P") and for any other text.
std::string_view WithoutOrbitType(std::string_view designation);

// The parts of a designation-and-name text, as the comet file, an element block's name
// line or the database's readable designation writes it.
struct DesignationParts {
  std::string_view designation;         // "(433)", "2019 AB1", "C/1995 O1", "1P"
  std::string_view name;                // "Eros", "Hale-Bopp", "Halley"; empty when none
  std::optional<std::uint32_t> number;  // a minor planet's number: 433 of "(433) Eros"
};

// Given: text, without blanks at its ends.
// Returns: "(433) Eros" the number 433, designation "(433)" and the name after it;
//          "C/1995 O1 (Hale-Bopp)" the designation before " (" and the name inside the
//          parentheses; "1P/Halley" the designation before "/" and the name after it;
//          any other text ("2019 AB1", "P/2004 V5-B") is the designation alone.
DesignationParts SplitDesignation(std::string_view text);

// The object name of a designation-and-name text, as a block's name line or the comet
// file writes it.
//
// Given: Line, the text without its leading blanks.
// Returns: its characters other than blanks, at most 10 kept, up to and including the
//          first ")" or up to the second blank, whichever comes first.
// Notes: 1. "(1) Ceres" gives "(1)", "C/1995 O1 (Xyz)" gives "C/1995O1", "1997 XF11"
//           gives "1997XF11".
//        2. Characters past the tenth are dropped while the scan goes on, so a ")" or a
//           second blank further on still ends it.
ShortString<10> ObjectName(std::string_view Line);

// The number of a minor planet in its packed form: five digits up to 99999, a letter
// A-Z (10-35) or a-z (36-61) for the ten thousands and four digits up to 619999, then "~"
// and four base-62 digits (0-9, A-Z, a-z) from 620000 on: "00433" 433, "A0001" 100001,
// "a0001" 360001, "~0000" 620000. None for any other text.
std::optional<std::uint32_t> UnpackedNumber(std::string_view packed);

// The longest readable designation: "C/2061 YZ591673", a comet of the extended form.
using DesignationText = ShortString<16>;

// The readable designation of a packed one, as the MPC prints it.
//
// Given: packed, one of
//   a minor planet's number          "00433" "433", "G4060" "164060", "~0K8Q" "697402"
//   a provisional designation        "K23A12B" "2023 AB12", "K08Aa0A" "2008 AA360",
//                                    "I99C00A" "A899 CA" (years before 1925 with "A"),
//                                    and the extended form: "_QC0000" "2026 CA620"
//   a survey designation             "PLS2040" "2040 P-L", "T1S3138" "3138 T-1"
//   a comet's provisional designation "J95A010" "1995 A1", "J94P01b" "1994 P1-B"
//   a comet's columns 1-12 without blanks, as the comet file holds them: "0041P" "41P",
//                                    "0073Pbt" "73P-BT", "CJ95O010" "C/1995 O1",
//                                    "CK14UR1N" "C/2014 UN271", "P_WY0Mpc" "P/2032 YT4130"
// Returns: none for any other text (a temporary designation such as "UKR0009").
// Notes: 1. The extended form is "_", the year less 2000 as a base-62 digit (0-9, A-Z,
//           a-z), the half-month letter, then four base-62 digits holding (cycle - 620)
//           x 25 + the place of the second letter (A 0 ... Z 24, no I). The old form holds
//           cycles up to 619, the extended one from 620 on, so no designation has two.
//        2. Letter case counts: "K07Tf8A" is 2007 TA418, "K07TF8A" 2007 TA158.
std::optional<DesignationText> ReadableDesignation(std::string_view packed);

// The packed designation of a readable one: the inverse of ReadableDesignation.
//
// Given: readable, in any form ReadableDesignation returns, also with "(433)" for a
//        number, the year of an early designation written whole ("1899 CA" as "A899 CA")
//        and without the blank after the year ("2026CA620").
// Returns: "K23A12B" of "2023 AB12", "_QC0000" of "2026 CA620", "0041P" of "41P"; none
//          for any other text, and for a designation no packed form holds (a cycle of
//          620 or more before 2000 or after 2061).
// Note: letters must be capitals as the MPC prints them.
std::optional<DesignationText> PackedDesignation(std::string_view readable);

// The unpacked designation of a minor planet, written without blanks, from its packed
// form in the database: the name of its file under --names unpacked.
//
// Given: packed, the packed designation as the database's first columns hold it.
// Returns: a numbered minor planet its number ("00433" "433", "~000a" "620036"); a
//          provisional designation its year, half-month letter, second letter and cycle
//          count ("K07Tf8A" "2007TA418", "I99C00A" "1899CA", "_QC0000" "2026CA620",
//          "_QCzzzz" "2026CL591673"); a survey designation as the MPC writes it
//          ("PLS2040" "2040P-L"). None for any other text (a temporary designation such
//          as "UKR0009", a comet's).
// Notes: 1. The result holds no lower-case letter, so two of them never differ in letter
//           case only.
//        2. An early designation keeps its whole year ("1899CA", where the MPC prints
//           A899 CA), as files of earlier versions are named.
std::optional<ShortString<12>> UnpackedDesignation(std::string_view packed);

// The ELM file name of a comet under --names unpacked: its designation without blanks and
// without the "/", then ".ELM".
// Given: designation, without the comet's name: "C/1995 O1", "P/2032 YT4130", "73P-B".
// Returns: "C1995O1.ELM", "P2032YT4130.ELM", "73P-B.ELM"; ".ELM" for an empty designation.
// Note: only capitals, digits and "-" are kept (a designation holds no other character
//       but the blank and "/"), so that no two names differ in letter case only and none
//       holds a character that a file system refuses.
ShortString<64> UnpackedCometFileName(std::string_view designation);

// The number written in decimal digits alone, or in parentheses: "433", "(433)". None
// for any other text, and for a number beyond the packed forms' range.
std::optional<std::uint32_t> WrittenNumber(std::string_view text);

}  // namespace kelvane
