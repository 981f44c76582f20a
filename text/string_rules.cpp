/*
 * Converts between positions from 1 and string_view's indexes from 0, which leaves 0 free to mean
 * no match.
 */
#include "text/string_rules.h"

namespace kelvane {

std::string_view Substring(std::string_view text, int start, int count) {
  if (start < 1) start = 1;
  // A negative count would turn into a huge unsigned one below and return the whole rest.
  if (count <= 0 || static_cast<std::size_t>(start) > text.size()) return {};
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

int Search(std::string_view pattern, std::string_view text) {
  // find matches an empty pattern at index 0, which would give 1.
  if (pattern.empty()) return 0;
  std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace kelvane
