#pragma once
// The shape of the first lines of an input: whether they are the fixed-column lines of
// the orbit database or of the comet file, so that such a file under another name is read
// as what it holds rather than as element blocks.

#include <string_view>

namespace kelvane {

enum class LineShape { kOther, kDatabase, kCometFile };

// The shape of one line: each field where its format puts it, and blanks in the columns
// between the fields, as every line the MPC writes has them (a long line of digits or
// words is no orbit line, whatever its columns hold).
// Returns: kDatabase for a line longer than 170 characters whose packed designation
//          (column 1) is there, whose epoch (columns 21-25) is packed, whose angles,
//          eccentricity, mean daily motion and semimajor axis are numbers in their
//          columns, and whose columns 8, 14, 20, 26, 36-37, 47-48, 58-59, 69-70, 80, 92
//          and 104 are blank; kCometFile for a line that reaches its designation (column
//          103) with the perihelion date, q, e and the three angles numbers in theirs and
//          columns 13-14, 19, 22, 30, 40-41, 50-51, 60-61, 70-71, 80-81, 90, 96 and
//          101-102 blank; kOther for every other line.
LineShape ShapeOfLine(std::string_view line);

// Whether line is a whole orbit line of the database: of its shape (ShapeOfLine) and
// reaching the end of the readable designation (column 194). A line cut short by an
// interrupted download mostly fails one or the other.
bool IsWholeDatabaseLine(std::string_view line);

// The shape of the first line of text that is not empty or all blanks (kOther when text
// has none), text being the first bytes of a file: lines end at CR or LF; a last line cut
// off by the end of text is looked at too. The database's header line, "MINOR PLANET
// CENTER ORBIT DATABASE (MPCORB)" at the start of the line, gives kDatabase.
LineShape ShapeOfFirstLines(std::string_view text);

// Whether text holds the whole of the line ShapeOfFirstLines looks at: a CR or LF after the
// first character that is not a blank or a line end. A pipe may hand out that line in
// pieces, so the first bytes are read on until it is whole (or a block is full).
bool HoldsFirstLine(std::string_view text);

}  // namespace kelvane
