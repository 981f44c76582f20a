#include "elements/designation_text.h"

#include <charconv>
#include <string>

#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

namespace {

// The value of a base-62 digit, or -1.
int Base62(char c) {
  if (IsDigit(c)) return c - '0';
  if (IsUpper(c)) return c - 'A' + 10;
  if (IsLower(c)) return c - 'a' + 36;
  return -1;
}

// The first number the packed forms cannot hold: "~zzzz" is 620000 + 62^4 - 1.
constexpr std::uint32_t kBeyondPacked = 620000 + 62u * 62 * 62 * 62;

// Length of a numbered comet's designation at the start of text, "1P" or "332P-A":
// digits, the orbit type letter, optionally "-" and fragment letters; 0 when none.
std::size_t NumberedCometLength(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k == 0 || k >= text.size() || !IsUpper(text[k])) return 0;
  ++k;
  if (k < text.size() && text[k] == '-') {
    std::size_t letters = ++k;
    while (k < text.size() && IsUpper(text[k])) ++k;
    if (k == letters) return 0;
  }
  return k;
}

// Whether designation starts with an orbit type letter and "/", as "C/1995 O1".
bool HasOrbitTypePrefix(std::string_view designation) {
  return designation.size() > 2 && designation[1] == '/' &&
         std::string_view("ACDIPX").find(designation[0]) != std::string_view::npos;
}

// A provisional designation's half-month letter (A-Y) or second letter (A-Z), never I.
bool IsDesignationLetter(char c, char last) { return c >= 'A' && c <= last && c != 'I'; }

// "K07Tf8A": century letter (I, J, K: 18, 19, 20), two year digits, half-month letter,
// cycle count as a base-62 tens digit and a digit, second letter.
std::optional<ShortString<10>> UnpackedProvisional(std::string_view packed) {
  if (packed.size() != 7 || !IsUpper(packed[0]) || !IsDigit(packed[1]) || !IsDigit(packed[2]) ||
      !IsDesignationLetter(packed[3], 'Y') || Base62(packed[4]) < 0 || !IsDigit(packed[5]) ||
      !IsDesignationLetter(packed[6], 'Z')) {
    return std::nullopt;
  }
  const int century = Base62(packed[0]);
  if (century < 18 || century > 20) return std::nullopt;
  ShortString<10> name(std::to_string(century));
  name.append(packed.substr(1, 2));
  name.push_back(packed[3]);
  name.push_back(packed[6]);
  const int cycle = Base62(packed[4]) * 10 + (packed[5] - '0');  // [0, 619]
  if (cycle > 0) name.append(std::to_string(cycle));
  return name;
}

// "PLS2040", "T1S3138": the survey (P-L, T-1, T-2, T-3) and four digits.
std::optional<ShortString<10>> UnpackedSurvey(std::string_view packed) {
  constexpr std::string_view kSurveys[][2] = {
      {"PLS", "P-L"}, {"T1S", "T-1"}, {"T2S", "T-2"}, {"T3S", "T-3"}};
  if (packed.size() != 7) return std::nullopt;
  for (char c : packed.substr(3)) {
    if (!IsDigit(c)) return std::nullopt;
  }
  for (const auto& survey : kSurveys) {
    if (packed.starts_with(survey[0])) {
      ShortString<10> name(packed.substr(3));
      name.append(survey[1]);
      return name;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<ShortString<10>> UnpackedDesignation(std::string_view packed) {
  if (std::optional<std::uint32_t> number = UnpackedNumber(packed)) {
    return ShortString<10>(std::to_string(*number));
  }
  if (std::optional<ShortString<10>> survey = UnpackedSurvey(packed)) return survey;
  return UnpackedProvisional(packed);
}

std::size_t NumberedCometDesignationLength(std::string_view text) {
  const std::size_t k = NumberedCometLength(text);
  return k > 0 && k < text.size() && text[k] == '/' ? k : 0;
}

char CometOrbitType(std::string_view designation) {
  if (HasOrbitTypePrefix(designation)) return designation[0];
  const std::size_t k = NumberedCometLength(designation);
  if (k == 0 || k != designation.size()) return 0;
  std::size_t digits = 0;
  while (IsDigit(designation[digits])) ++digits;
  return designation[digits];
}

std::string_view WithoutOrbitType(std::string_view designation) {
  return HasOrbitTypePrefix(designation) ? designation.substr(2) : std::string_view();
}

DesignationParts SplitDesignation(std::string_view text) {
  DesignationParts parts{text, {}, {}};
  if (text.starts_with('(')) {
    const std::size_t close = text.find(')');
    if (close != std::string_view::npos) {
      if (std::optional<std::uint32_t> n = WrittenNumber(text.substr(0, close + 1))) {
        return {text.substr(0, close + 1), WithoutBlanksAtEnds(text.substr(close + 1)), n};
      }
    }
    return parts;
  }
  if (std::size_t paren = text.find(" ("); paren != std::string_view::npos) {
    std::string_view name = text.substr(paren + 2);
    if (name.ends_with(')')) name.remove_suffix(1);
    return {WithoutBlanksAtEnds(text.substr(0, paren)), WithoutBlanksAtEnds(name), {}};
  }
  if (std::size_t n = NumberedCometDesignationLength(text); n > 0) {
    return {text.substr(0, n), text.substr(n + 1), {}};
  }
  return parts;
}

ShortString<10> ObjectName(std::string_view Line) {
  ShortString<10> name;
  int blanks = 0;
  for (char c : Line) {
    if (c == ' ') {
      if (++blanks == 2) break;
    } else {
      name.push_back(c);
      if (c == ')') break;
    }
  }
  return name;
}

std::optional<std::uint32_t> UnpackedNumber(std::string_view packed) {
  if (packed.size() != 5) return std::nullopt;
  std::uint32_t value = 0;
  if (packed[0] == '~') {
    for (char c : packed.substr(1)) {
      const int digit = Base62(c);
      if (digit < 0) return std::nullopt;
      value = value * 62 + static_cast<std::uint32_t>(digit);
    }
    return 620000 + value;
  }
  const int high = Base62(packed[0]);
  if (high < 0) return std::nullopt;
  for (char c : packed.substr(1)) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::uint32_t>(high) * 10000 + value;
}

std::optional<std::uint32_t> WrittenNumber(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value >= kBeyondPacked) {
    return std::nullopt;
  }
  return value;
}

}  // namespace kelvane
