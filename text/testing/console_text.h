#pragma once
// Console output as a test expects it, written with LF line ends: where the console's own
// lines end in CR LF (Windows), every LF that no CR precedes becomes CR LF; an ELM line
// sent to the console keeps its one CR LF.

#include <string>
#include <string_view>

#include "text/platform.h"

namespace kelvane::testkit {

inline std::string ConsoleText(std::string_view text) {
  if (platform::kConsoleLineEnd == "\n") return std::string(text);
  std::string converted;
  converted.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) converted += '\r';
    converted += text[i];
  }
  return converted;
}

}  // namespace kelvane::testkit
