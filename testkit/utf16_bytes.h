#pragma once
// Text in UTF-16 as PowerShell's ">" writes it: a byte-order mark, then the code units.

#include <string>
#include <string_view>

namespace kelvane::testkit {

// The bytes of units in UTF-16 with its mark, big-endian (FE FF) or little-endian (FF FE).
inline std::string Utf16(std::u16string_view units, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : units) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

}  // namespace kelvane::testkit
