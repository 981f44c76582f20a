/*
 * Converts text between UTF-8 and UTF-16 by calling the system twice, first for the length, then
 * to fill a string of that size.
 */
#include "platform/utf16_windows.h"

#include "platform/system_windows.h"

#include <limits>

namespace kelvane::platform {

std::optional<std::wstring> Widen(std::string_view utf8) {
  std::wstring wide;
  // The system call fails on length 0, so empty text would otherwise pass for invalid UTF-8.
  if (utf8.empty()) return wide;
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
  const int size = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return {};
  wide.resize(static_cast<std::size_t>(n));
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n) != n) {
    return {};
  }
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty()) return utf8;
  const int size = static_cast<int>(wide.size());
  // With flags 0 an unpaired surrogate becomes U+FFFD instead of an error, so Widen may not
  // restore the same name.
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return utf8;
  utf8.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

}  // namespace kelvane::platform
