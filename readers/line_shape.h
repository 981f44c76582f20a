#pragma once
// The shape of the first lines of an input: whether they are the fixed-column lines of
// the orbit database or of the comet file, which the block reader would turn into
// nonsense questions.

#include <string_view>

namespace kelvane {

enum class LineShape { kOther, kDatabase, kCometFile };

// The shape of one line.
// Returns: kDatabase for a line longer than 170 characters whose packed designation
//          (column 1) is there, whose epoch (columns 21-25) is packed and whose angles,
//          eccentricity, mean daily motion and semimajor axis are numbers in their
//          columns; kCometFile for a line that reaches its designation (column 103)
//          with the perihelion date, q, e and the three angles numbers in theirs;
//          kOther for every other line.
LineShape ShapeOfLine(std::string_view line);

// The shape of the first line in text that has one (kOther when none has), text being
// the first bytes of a file: lines end at CR or LF; a last line cut off by the end of
// text is looked at too.
LineShape ShapeOfFirstLines(std::string_view text);

}  // namespace kelvane
