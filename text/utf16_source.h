#pragma once
// A text in UTF-16 read as UTF-8: what a list written by PowerShell's ">" holds, handed
// out as the UTF-8 text the other inputs are read as.

#include <memory>
#include <string_view>

#include "text/byte_source.h"

namespace kelvane {

// The UTF-8 text of a UTF-16 text whose byte-order mark has been taken.
//
// Given: first, the bytes after the mark that were already read from rest; rest, the
//        source of the bytes after them; big_endian, whether the mark was FE FF (FF FE is
//        little-endian).
// Returns: a source of the text in UTF-8; FileBytesRead is rest's.
// Notes: 1. A surrogate without its partner and an odd last byte each give U+FFFD, the
//           replacement character: a broken name stays a name that matches nothing.
//        2. A unit or surrogate pair cut between two reads of rest is joined again.
std::unique_ptr<ByteSource> DecodeUtf16(std::string_view first, std::unique_ptr<ByteSource> rest,
                                        bool big_endian);

}  // namespace kelvane
