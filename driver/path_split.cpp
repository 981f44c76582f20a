/*
 * Splits a path by two searches: the last separator ends Dir, and the first dot after it starts
 * Ext.
 */
#include "driver/path_split.h"

namespace kelvane {

SplitPath FSplit(std::string_view path) {
  SplitPath parts;
  std::size_t dir_end = path.find_last_of("\\/:");
  dir_end = dir_end == std::string_view::npos ? 0 : dir_end + 1;
  parts.Dir = path.substr(0, dir_end);
  std::string_view rest = path.substr(dir_end);
  std::size_t dot = rest.find('.');
  // Without a dot Name takes all the rest and Ext is empty.
  if (dot == std::string_view::npos) dot = rest.size();
  parts.Name = rest.substr(0, dot);
  parts.Ext = rest.substr(dot);
  return parts;
}

}  // namespace kelvane
