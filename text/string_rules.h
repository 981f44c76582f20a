#pragma once
// Substring, search and deletion on short strings, with positions from 1.

#include <cstddef>
#include <string_view>

#include "text/short_string.h"

namespace kelvane {

// The characters from start on, at most count of them; empty when start lies beyond the
// end or count <= 0. A start below 1 counts as 1.
std::string_view Substring(std::string_view text, int start, int count);

// Position of the first occurrence of pattern in text (exact bytes), 0 when there is none
// or pattern is empty.
int Search(std::string_view pattern, std::string_view text);

// Removes count characters from start on (all to the end when fewer remain). Nothing
// happens when start < 1, start > size or count <= 0.
template <std::size_t Max>
void Delete(ShortString<Max>& text, int start, int count) {
  if (start < 1 || static_cast<std::size_t>(start) > text.size() || count <= 0) return;
  std::string_view v = text.view();
  ShortString<Max> result(v.substr(0, start - 1));
  std::size_t from = static_cast<std::size_t>(start - 1) + static_cast<std::size_t>(count);
  if (from < v.size()) result.append(v.substr(from));
  text = result;
}

}  // namespace kelvane
