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

// The unpacked designation of a minor planet, written without blanks, from its packed
// form in the database.
//
// Given: packed, the packed designation as the database's first columns hold it.
// Returns: a numbered minor planet its number ("00433" "433", "A0001" "100001", "a0001"
//          "360001", "~0000" "620000"); a provisional designation its year, half-month
//          letter, second letter and cycle count ("K07Tf8A" "2007TA418", "K19A01B"
//          "2019AB1", "J95X00A" "1995XA"); a survey designation as the MPC writes it
//          ("PLS2040" "2040P-L", "T1S3138" "3138T-1"). None for any other text (a
//          temporary designation such as "UKR0009").
// Note: the result holds no lower-case letter, so two of them never differ in letter case
//       only.
std::optional<ShortString<10>> UnpackedDesignation(std::string_view packed);

// The number written in decimal digits alone, or in parentheses: "433", "(433)". None
// for any other text, and for a number beyond the packed forms' range.
std::optional<std::uint32_t> WrittenNumber(std::string_view text);

}  // namespace kelvane
