#pragma once
// Splitting the input file argument into directory, base name and extension.

#include <string_view>

#include "text/short_string.h"

namespace kelvane {

struct SplitPath {
  ShortString<67> Dir;  // up to and including the last "\", "/" or ":"
  ShortString<8> Name;  // base name: what follows, up to the first "."
  ShortString<4> Ext;   // from that "." on: the point and three characters
};

// Each part is cut to its maximum length, so MPCORB.DAT.gz has the extension ".DAT".
SplitPath FSplit(std::string_view path);

}  // namespace kelvane
