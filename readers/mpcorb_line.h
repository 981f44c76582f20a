#pragma once
// One orbit line of the MPC orbit database converted into its ELM line.

#include <array>

#include <string_view>

#include "elements/ephem_calc.h"
#include "readers/mpcorb_columns.h"
#include "text/short_string.h"

namespace kelvane {

class Console;

// Converts orbit lines one at a time, as ReadMPCOrb does for every line of the database.
class MpcorbLineConverter {
 public:
  // elm_to_console: every ELM line goes to console (as for an empty file name) instead of
  // a file named by the packed designation; for measuring the conversion alone.
  explicit MpcorbLineConverter(Console& console, bool elm_to_console = false)
      : console_(console), elm_to_console_(elm_to_console) {}

  // Writes the progress line " Reading data for NAME... ", then the ELM line of Line, or a
  // warning when the line gives no usable orbit.
  // Given: Line longer than the longest line that is not an orbit line.
  void Convert(const LineText& Line);

 private:
  // Julian Date of a packed epoch such as K205V (2020 May 31). Nearly every line of a
  // database shares one epoch, so the last one is kept.
  class EpochCache {
   public:
    // packed: the epoch's columns (complete in every orbit line).
    double JulianDateOf(std::string_view packed);

   private:
    std::array<char, 5> key_{};
    bool known_ = false;
    double jd_ = 0;
  };

  // The line cut into its fields, in the order of mpcorb::Field.
  using FieldTexts = std::array<std::string_view, mpcorb::kColumns.size()>;

  // Fills the record from the cut fields; false (with a warning) when the line gives no
  // usable orbit.
  bool Fill(const FieldTexts& texts);

  Console& console_;
  bool elm_to_console_;
  OrbitType Elements;
  EpochCache epochs_;
};

}  // namespace kelvane
