/*
 * Picks the reader for an input in two steps: the file name gives a first answer, then the shape
 * of the first lines can overrule it. The text is only looked at through Lookahead, so the chosen
 * reader still meets it from the start.
 */
#include "readers/reader_choice.h"

#include "readers/line_shape.h"
#include "text/console.h"
#include "text/message_line.h"
#include "text/routines.h"
#include "text/text_file.h"

namespace kelvane {

SplitPath FSplit(std::string_view path) {
  SplitPath parts;
  std::size_t dir_end = path.find_last_of("\\/:");
  // One past the separator, or 0 without one: "a/b.txt" gives Dir "a/" and leaves "b.txt".
  dir_end = dir_end == std::string_view::npos ? 0 : dir_end + 1;
  parts.Dir = path.substr(0, dir_end);
  std::string_view rest = path.substr(dir_end);
  std::size_t dot = rest.find('.');
  // substr throws for a start beyond the end, so npos becomes the size and Ext comes out empty.
  if (dot == std::string_view::npos) dot = rest.size();
  parts.Name = rest.substr(0, dot);
  parts.Ext = rest.substr(dot);
  return parts;
}

Reader ReaderByName(std::string_view InFile) {
  SplitPath parts = FSplit(InFile);
  LineText file_name(parts.Name);
  file_name.append(parts.Ext);
  LineText Name = UpCaseStr(file_name);
  if (Name == "MPCORB.DAT") return Reader::kOrbitDatabase;
  if (Name == "COMETELS.TXT") return Reader::kCometFile;
  return Reader::kElementBlocks;
}

Reader ChooseReader(std::string_view InFile, TextFile& file, Console& console) {
  const Reader by_name = ReaderByName(InFile);
  std::string_view text = file.Lookahead();
  while (!HoldsFirstLine(text)) {
    const std::size_t had = text.size();
    // Asking for one byte more than is held makes the view grow; an unchanged size ends the loop.
    text = file.Lookahead(had + 1);
    if (text.size() == had) break;  // the text has ended, or the block is full
  }
  switch (ShapeOfFirstLines(text)) {
    case LineShape::kDatabase:
      // Name and content agree, so no warning is due.
      if (by_name == Reader::kOrbitDatabase) break;
      console.Warn(MessageLine(InputName(InFile), "read as the orbit database, by what it holds"));
      return Reader::kOrbitDatabase;
    case LineShape::kCometFile:
      if (by_name == Reader::kCometFile) break;
      console.Warn(MessageLine(InputName(InFile), "read as the comet file, by what it holds"));
      return Reader::kCometFile;
    case LineShape::kOther:
      break;
  }
  return by_name;
}

}  // namespace kelvane
