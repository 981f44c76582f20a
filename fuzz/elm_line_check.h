#pragma once
// What makes an ELM file complete: the one line that the writer formats, whole.

#include <string>
#include <string_view>

namespace kelvane::fuzz {

// Checks the bytes of an ELM file: 10 name and 10 designation characters, the comet flag
// 0 or 1, the nine numbers each as the number format writes it (fixed decimals padded to
// the column width, or the 26-character scientific form; never INF or NAN), one blank,
// a reference of at most 80 characters, and CR LF; no other CR or LF anywhere.
// Returns an empty string when the bytes pass, otherwise what is wrong.
std::string CheckElmLine(std::string_view bytes);

}  // namespace kelvane::fuzz
