#pragma once
// The readers an input can be given to, and the choice of one by the input's name.

#include <string_view>

namespace kelvane {

enum class Reader { kElementBlocks, kOrbitDatabase, kCometFile };

// The reader for an input file: by the upper-cased base name and extension (FSplit), in
// any directory: "MPCORB.DAT" the orbit database, "COMETELS.TXT" the one-line comet file,
// every other name element blocks. The program looks at the content of an input given to
// the block reader so (ShapeOfFirstLines) before it is read.
Reader ChooseReader(std::string_view InFile);

}  // namespace kelvane
