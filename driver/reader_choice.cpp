/*
 * Picks the reader by comparing the path's text alone; no file is opened here.
 */
#include "driver/reader_choice.h"

#include "driver/path_split.h"
#include "text/routines.h"

namespace kelvane {

Reader ChooseReader(std::string_view InFile) {
  SplitPath parts = FSplit(InFile);
  LineText file_name(parts.Name);
  file_name.append(parts.Ext);
  // Both names below are in capitals, so "CometEls.txt" matches only as "COMETELS.TXT".
  LineText Name = UpCaseStr(file_name);
  if (Name == "MPCORB.DAT") return Reader::kOrbitDatabase;
  if (Name == "COMETELS.TXT") return Reader::kCometFile;
  return Reader::kElementBlocks;
}

}  // namespace kelvane
