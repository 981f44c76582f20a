#include "fuzz/elm_line_check.h"

#include <cstddef>

#include "elements/elm_line.h"
#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane::fuzz {
namespace {

// Digits in the scientific form after "d.", and after "E" and its sign.
constexpr std::size_t kScientificDecimals = 17;
constexpr std::size_t kScientificExponentDigits = 4;
constexpr std::size_t kScientificWidth = 26;

bool DigitsAt(std::string_view s, std::size_t p, std::size_t count) {
  if (p + count > s.size()) return false;
  for (std::size_t k = 0; k < count; ++k) {
    if (!IsDigit(s[p + k])) return false;
  }
  return true;
}

// Moves p over one number written for column c; false when the text there is none.
bool SkipNumber(std::string_view s, std::size_t& p, const ElmNumberColumn& c) {
  const std::size_t start = p;
  p += LeadingBlanks(s.substr(p));
  if (p < s.size() && s[p] == '-') ++p;
  const std::size_t integer = p;
  while (p < s.size() && IsDigit(s[p])) ++p;
  if (p == integer || p >= s.size() || s[p] != '.') return false;  // INF, NAN, garbage
  ++p;
  const std::size_t after_point = p;
  // " 1.23456789012345678E+0036": the form ignores the column's width and decimals.
  if (p - integer == 2 && DigitsAt(s, p, kScientificDecimals) &&
      p + kScientificDecimals < s.size() && s[p + kScientificDecimals] == 'E') {
    p += kScientificDecimals + 1;
    if (p >= s.size() || (s[p] != '+' && s[p] != '-')) return false;
    ++p;
    if (!DigitsAt(s, p, kScientificExponentDigits)) return false;
    p += kScientificExponentDigits;
    return p - start == kScientificWidth && (s[start] == ' ' || s[start] == '-');
  }
  if (!DigitsAt(s, after_point, static_cast<std::size_t>(c.decimals))) return false;
  p = after_point + static_cast<std::size_t>(c.decimals);
  // Padded to the width when it fits; a wider text stands unpadded.
  const std::size_t width = static_cast<std::size_t>(c.width);
  return p - start == width || (p - start > width && s[start] != ' ');
}

}  // namespace

std::string CheckElmLine(std::string_view bytes) {
  if (!bytes.ends_with("\r\n")) return "does not end with CR LF";
  std::string_view line = bytes.substr(0, bytes.size() - 2);
  if (line.find_first_of("\r\n") != std::string_view::npos)
    return "holds a CR or LF inside the line";
  std::size_t p = kElmFlagColumn - 1;
  if (line.size() <= p) return "ends before the comet flag";
  if (line[p] != '0' && line[p] != '1') return "has no comet flag 0 or 1 in column 21";
  ++p;
  for (std::size_t k = 0; k < kElmNumberColumns.size(); ++k) {
    if (!SkipNumber(line, p, kElmNumberColumns[k])) {
      return "has no number in the form of its column at number " + std::to_string(k + 1) +
             " (line position " + std::to_string(p + 1) + ")";
    }
  }
  if (p >= line.size() || line[p] != ' ') return "has no blank before the reference";
  if (line.size() - p - 1 > decltype(OrbitType::Source)::kMax)
    return "has a reference longer than 80";
  return {};
}

}  // namespace kelvane::fuzz
