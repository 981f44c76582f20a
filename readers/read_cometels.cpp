#include "readers/read_cometels.h"

#include "readers/read_elems.h"

namespace kelvane {

// Until the one-line comet reader exists, the comet file goes to the block reader.
void ReadCometEls(std::string_view InFile, Console& console) { ReadElems(InFile, console); }

}  // namespace kelvane
