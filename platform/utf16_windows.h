#pragma once
// UTF-8 to UTF-16 and back, for the wide Windows API, which every name and argument
// crosses: the seam and the test kit's process runner. Windows only.

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::platform {

// Given: utf8, text in UTF-8. Returns: the same text in UTF-16; nullopt for bytes that
// are not UTF-8 (a name that the system cannot take).
std::optional<std::wstring> Widen(std::string_view utf8);

// Given: wide, text in UTF-16. Returns: the same text in UTF-8.
std::string Narrow(std::wstring_view wide);

}  // namespace kelvane::platform
