#pragma once
// Inputs that the tests of several modules feed to the readers and to the program: two
// lines of a real orbit database and the two example blocks of an MPC element listing,
// with the answers the block reader asks for.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testkit {

// Ceres and Vesta from a real database of epoch K205V (2020 May 31), without line ends.
inline const std::string kCeres =
    "00001    3.4   0.15 K205V 162.68631   73.73161   80.28698   10.58862  0.0775571  0.21406009"
    "   2.7676569  0 MPO492748  6751 115 1801-2019 0.60 M-v 30h Williams   0000      (1) Ceres  "
    "            20190915";
inline const std::string kVesta =
    "00004    3.0   0.15 K205V 204.32771  150.87484  103.80908    7.14190  0.0885158  0.27150657"
    "   2.3620141  0 MPO530953  6964 102 1821-2020 0.60 M-p 18h MPCW       0000      (4) Vesta  "
    "            20200203";

// line, a database line, with packed (at most 7 characters) as its packed designation in
// columns 1-7, and a line end.
inline std::string DesignatedAs(std::string line, const std::string& packed) {
  line.replace(0, 7, packed + std::string(7 - packed.size(), ' '));
  return line + "\n";
}

// line with columns first..last (1-based, inclusive) replaced by text, filled with
// blanks on the right; the line is lengthened with blanks when it is too short. A test
// failure when text does not fit.
inline std::string WithColumns(std::string line, std::size_t first, std::size_t last,
                               std::string_view text) {
  EXPECT_LE(text.size(), last - first + 1) << text;
  if (line.size() < last) line.resize(last, ' ');
  std::string field(text);
  field.resize(last - first + 1, ' ');
  return line.replace(first - 1, field.size(), field);
}

// The two example blocks of an MPC element listing, a line per entry: a comet without an
// epoch line, and a minor planet whose magnitude line starts with P (its period).
inline const std::vector<std::string> kComet = {
    "C/1995 O1",
    "T 1997 Mar.  9.5 TT",
    "q   0.91        (2000.0)",
    "                Peri.  130.5",
    "                Node   282.5",
    "e   0.99        Incl.   89.5",
    "Ref. example reference",
};
inline const std::vector<std::string> kMinorPlanet = {
    "(1) Ceres",
    "Epoch 2004 Dec. 19.0 TT = JDT 2453358.5",
    "M  60.5          (2000.0)",
    "n   0.214        Peri.   73.9",
    "a   2.767        Node    80.5",
    "e   0.079        Incl.   10.6",
    "P   4.60   H  3.34  G  0.12",
    "Ref. example reference",
};
// What the block reader asks for each, a line per answer: the comet's designation,
// absolute magnitude and an empty coefficient (10.0); the minor planet's designation.
inline constexpr std::string_view kCometAnswers = "1995 O1\n5.5\n\n";
inline constexpr std::string_view kMinorPlanetAnswers = "1\n";

}  // namespace kelvane::testkit
