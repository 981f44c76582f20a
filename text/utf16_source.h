#pragma once
// A text in UTF-16 read as UTF-8: what a list written by PowerShell's ">" holds, handed
// out as the UTF-8 text the other inputs are read as.

#include <cstddef>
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

// How many of a text's first bytes tell UTF-16 without a byte-order mark.
inline constexpr std::size_t kUnmarkedUtf16Bytes = 32;

// Whether a text that begins with first_bytes is UTF-16 without a byte-order mark, as
// "iconv -t utf-16le" writes it: among its first kUnmarkedUtf16Bytes bytes (all of them when
// it is shorter, at least 4), every second one is NUL, in either byte order, and the others
// are printable ASCII, blank, tab, CR or LF.
// Note: a text with a few stray NUL bytes, or ASCII text followed by NULs, is not UTF-16.
bool IsUnmarkedUtf16(std::string_view first_bytes);

}  // namespace kelvane
