#pragma once
// The readers an input can be given to, and the choice of one for an input: by its name,
// then by what its first lines hold.

#include <string_view>

#include "text/short_string.h"

namespace kelvane {

class Console;
class TextFile;

enum class Reader { kElementBlocks, kOrbitDatabase, kCometFile };

// The input file argument split into directory, base name and extension.
struct SplitPath {
  ShortString<67> Dir;  // up to and including the last "\\", "/" or ":"
  ShortString<8> Name;  // base name: what follows, up to the first "."
  ShortString<4> Ext;   // from that "." on: the point and three characters
};

// Each part is cut to its maximum length, so MPCORB.DAT.gz has the extension ".DAT".
SplitPath FSplit(std::string_view path);

// The reader that an input's name gives: by the upper-cased base name and extension
// (FSplit), in any directory: "MPCORB.DAT" the orbit database, "COMETELS.TXT" the
// one-line comet file, every other name element blocks.
Reader ReaderByName(std::string_view InFile);

// The reader for the input InFile, opened as file and not read from yet: the one its
// name gives (ReaderByName), unless the shape of its first lines says otherwise: the database or comet reader when they are of that format, with the line that
// says so on standard error, "kelvane: <InFile>: read as the orbit database, by what it
// holds" ("... read as the comet file, ..."). A database under another name (NEA.txt,
// MPCORB (1).DAT) would otherwise be asked about as element blocks, question after
// nonsense question; a comet file saved as MPCORB.DAT would give minor-planet files of
// meaningless elements.
// Notes: 1. The first lines are looked at, not taken: the reader chosen reads them.
//        2. A read failure while they are looked at throws ConversionEnd; an input that
//           fails before it can be looked at is taken for what ReaderByName says.
Reader ChooseReader(std::string_view InFile, TextFile& file, Console& console);

}  // namespace kelvane
