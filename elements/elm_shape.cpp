#include "elements/elm_shape.h"

#include <algorithm>
#include <cstddef>

#include "elements/elm_line.h"
#include "elements/ephem_calc.h"
#include "text/ascii.h"

namespace kelvane {
namespace {

// The scientific form of FormatNumber: a blank or minus sign, one digit, the point, 17
// digits, E, a sign and four digits.
constexpr std::size_t kScientificLength = 26;

bool IsScientific(std::string_view text) {
  if (text.size() < kScientificLength) return false;
  if (text[0] != ' ' && text[0] != '-') return false;
  if (!IsDigit(text[1]) || text[2] != '.') return false;
  for (std::size_t k = 3; k < 20; ++k) {
    if (!IsDigit(text[k])) return false;
  }
  if (text[20] != 'E' || (text[21] != '+' && text[21] != '-')) return false;
  for (std::size_t k = 22; k < kScientificLength; ++k) {
    if (!IsDigit(text[k])) return false;
  }
  return true;
}

// The characters of the number that starts line as FormatNumber writes it with width and
// decimals; 0 when line does not start with such a number.
std::size_t NumberLength(std::string_view line, std::size_t width, std::size_t decimals) {
  if (IsScientific(line)) return kScientificLength;
  const std::size_t blanks = std::min(line.find_first_not_of(' '), line.size());
  std::string_view text = line.substr(blanks);
  std::size_t n = 0;
  for (std::string_view word : {"-INF", "INF", "NAN"}) {
    if (text.starts_with(word)) n = word.size();
  }
  if (n == 0) {
    if (n < text.size() && text[n] == '-') ++n;
    const std::size_t integer = n;
    while (n < text.size() && IsDigit(text[n])) ++n;
    // One digit at least, and no leading zero.
    if (n == integer || (text[integer] == '0' && n > integer + 1)) return 0;
    if (n == text.size() || text[n] != '.') return 0;
    ++n;
    for (std::size_t k = 0; k < decimals; ++k, ++n) {
      if (n == text.size() || !IsDigit(text[n])) return 0;
    }
  }
  // Padded to the width exactly, or wider without a blank.
  if (blanks != (n < width ? width - n : 0)) return 0;
  return blanks + n;
}

}  // namespace

bool IsElmLineShape(std::string_view line) {
  if (line.find_first_of("\r\n") != std::string_view::npos) return false;
  constexpr std::size_t kFlag = kElmFlagColumn - 1;
  if (line.size() <= kFlag || (line[kFlag] != '0' && line[kFlag] != '1')) return false;
  std::string_view rest = line.substr(kFlag + 1);
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    const std::size_t n = NumberLength(rest, static_cast<std::size_t>(c.width),
                                       static_cast<std::size_t>(c.decimals));
    if (n == 0) return false;
    rest.remove_prefix(n);
  }
  return rest.starts_with(' ') && rest.size() - 1 <= decltype(OrbitType::Source)::kMax;
}

}  // namespace kelvane
