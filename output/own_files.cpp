#include "output/own_files.h"

#include <algorithm>

#include "elements/designation_text.h"
#include "elements/elm_line.h"
#include "elements/elm_shape.h"
#include "text/ascii.h"

namespace kelvane {
namespace {

// The 0-based index of the comet flag in an ELM line.
constexpr std::size_t kFlagIndex = kElmFlagColumn - 1;

static_assert(kMaxElmLine <= kMostElmBytes, "every line the writer writes may be replaced");

}  // namespace

bool MayReplace(std::string_view content) {
  if (content.size() > kMostElmBytes) return false;
  // The line, when there is one, then NUL bytes to the end: the bytes of a longer line
  // that a power cut kept from the disk after the file had grown.
  std::string_view rest = content;
  if (const std::size_t end = content.find("\r\n"); end != std::string_view::npos) {
    if (!IsElmLineShape(content.substr(0, end))) return false;
    rest = content.substr(end + 2);
  }
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c == '\0'; });
}

std::optional<std::string_view> MinorPlanetOfElmFile(std::string_view content) {
  if (content.size() <= kElmFlagColumn + 2 || !content.ends_with("\r\n")) return std::nullopt;
  content.remove_suffix(2);
  if (!IsElmLineShape(content) || content[kFlagIndex] != '0') return std::nullopt;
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
