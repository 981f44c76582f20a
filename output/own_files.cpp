#include "output/own_files.h"

#include <algorithm>

#include "elements/designation_text.h"
#include "elements/elm_line.h"
#include "text/ascii.h"

namespace kelvane {
namespace {

// The 0-based index of the comet flag in an ELM line.
constexpr std::size_t kFlagIndex = kElmFlagColumn - 1;

}  // namespace

bool MayReplace(std::string_view content) {
  if (content.size() > kMostElmBytes) return false;
  if (std::all_of(content.begin(), content.end(), [](char c) { return c == '\0'; })) return true;
  if (std::count(content.begin(), content.end(), '\r') > 1) return false;
  if (std::count(content.begin(), content.end(), '\n') > 1) return false;
  if (content.size() <= kFlagIndex) return true;
  const char flag = content[kFlagIndex];
  return flag == '0' || flag == '1';
}

std::optional<std::string_view> MinorPlanetOfElmFile(std::string_view content) {
  if (content.size() <= kElmFlagColumn + 2 || !content.ends_with("\r\n")) return std::nullopt;
  content.remove_suffix(2);
  if (content.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  if (content[kFlagIndex] != '0') return std::nullopt;
  std::string_view designation = content.substr(kElmNameWidth, kElmShortNameWidth);
  designation.remove_prefix(std::min(designation.find_first_not_of(' '), designation.size()));
  if (designation.empty()) return std::nullopt;
  for (char c : designation) {
    if (!IsLetterOrDigit(c) && c != '~' && c != '_') return std::nullopt;
  }
  return designation;
}

bool MayPrune(std::string_view name, std::string_view content) {
  const std::optional<std::string_view> packed = MinorPlanetOfElmFile(content);
  if (!packed) return false;
  if (name == *packed) return true;
  const std::optional<ShortString<12>> unpacked = UnpackedDesignation(*packed);
  return unpacked && name == unpacked->view();
}

}  // namespace kelvane
