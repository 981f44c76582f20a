#include "readers/name_spellings.h"

#include <cstddef>
#include <optional>

#include "elements/designation_text.h"
#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

namespace {

// The UTF-8 en dash (U+2013) and em dash (U+2014), as encyclopaedia pages write
// "Hale–Bopp" and "Schwassmann–Wachmann".
constexpr std::string_view kEnDash = "\xE2\x80\x93";
constexpr std::string_view kEmDash = "\xE2\x80\x94";

std::string WithDashesAsHyphens(std::string_view text) {
  std::string plain;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const std::string_view rest = text.substr(k);
    if (rest.starts_with(kEnDash) || rest.starts_with(kEmDash)) {
      plain.push_back('-');
      k += kEnDash.size() - 1;
    } else {
      plain.push_back(text[k]);
    }
  }
  return plain;
}

// text after a leading word "Comet" (any letter case) and the blanks after it; empty when
// text does not start so or holds nothing more.
std::string_view AfterCometWord(std::string_view text) {
  constexpr std::string_view kComet = "COMET ";
  if (text.size() <= kComet.size()) return {};
  for (std::size_t k = 0; k < kComet.size(); ++k) {
    if (ToUpper(text[k]) != kComet[k]) return {};
  }
  return WithoutBlanksAtEnds(text.substr(kComet.size()));
}

// "Vesta (4)" as "(4) Vesta"; "1P/Halley (1982 U1)" and "(433) Eros (1898 DQ)" without the
// parenthesis at their end. None when text does not end in " (...)" after something.
std::optional<std::string> WithoutEndParenthesis(std::string_view text) {
  if (!text.ends_with(')')) return std::nullopt;
  const std::size_t open = text.rfind(" (");
  if (open == std::string_view::npos) return std::nullopt;
  const std::string_view head = WithoutBlanksAtEnds(text.substr(0, open));
  const std::string_view inside = text.substr(open + 2, text.size() - open - 3);
  if (head.empty() || inside.find_first_of("()") != std::string_view::npos) return std::nullopt;
  if (!WrittenNumber(inside)) return std::string(head);
  std::string numbered(1, '(');
  return numbered.append(inside).append(") ").append(head);
}

// Length of a comet's provisional designation at the start of text, "C/1995 O1",
// "C/1942EA" or "P/2004 V5-B": orbit type and "/", a four-digit year, a blank or none, one
// or two capitals, digits, and a fragment "-" and capitals; 0 when text does not start so.
std::size_t CometProvisionalLength(std::string_view text) {
  if (text.size() < 8 || std::string_view("ACDIPX").find(text[0]) == std::string_view::npos ||
      text[1] != '/') {
    return 0;
  }
  std::size_t k = 2;
  for (; k < 6; ++k) {
    if (!IsDigit(text[k])) return 0;
  }
  if (text[k] == ' ') ++k;
  const std::size_t letters = k;
  while (k < text.size() && k < letters + 2 && IsUpper(text[k])) ++k;
  if (k == letters) return 0;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k + 1 < text.size() && text[k] == '-' && IsUpper(text[k + 1])) {
    ++k;
    while (k < text.size() && IsUpper(text[k])) ++k;
  }
  return k;
}

// "C/1995 O1 Hale-Bopp" as the comet file writes it, "C/1995 O1 (Hale-Bopp)"; none when
// text is no comet designation followed by a blank and a name.
std::optional<std::string> CometNameInParentheses(std::string_view text) {
  const std::size_t n = CometProvisionalLength(text);
  if (n == 0 || n >= text.size() || text[n] != ' ') return std::nullopt;
  const std::string_view name = WithoutBlanksAtEnds(text.substr(n));
  if (name.starts_with('(')) return std::nullopt;
  std::string comet(text.substr(0, n));
  return comet.append(" (").append(name).append(")");
}

// "433Eros" as "(433) Eros": digits, then a word of letters, hyphens and apostrophes with
// a lower-case letter. Empty for any other text, so that "2040P-L", "2019AB1" and
// "2026CA620" (no lower-case letter) are never read so.
std::string RunInNumberAndName(std::string_view text) {
  std::size_t digits = 0;
  while (digits < text.size() && IsDigit(text[digits])) ++digits;
  if (digits == 0 || digits == text.size() || !IsLetter(text[digits])) return {};
  bool lower = false;
  for (char c : text.substr(digits)) {
    if (!IsLetter(c) && c != '-' && c != '\'') return {};
    lower = lower || IsLower(c);
  }
  if (!lower || !WrittenNumber(text.substr(0, digits))) return {};
  // Built by appending: GCC warns of an overlap in "(" + ... that cannot happen.
  std::string numbered(1, '(');
  return numbered.append(text.substr(0, digits)).append(") ").append(text.substr(digits));
}

}  // namespace

NameSpellings Spellings(std::string_view name) {
  NameSpellings spellings;
  std::string text = WithDashesAsHyphens(WithoutBlanksAtEnds(name));
  spellings.as_written.push_back(text);
  if (const std::string_view after = AfterCometWord(text); !after.empty()) {
    spellings.comets_only = true;
    text = std::string(after);
    spellings.as_written.push_back(text);
  }
  if (std::optional<std::string> head = WithoutEndParenthesis(text)) {
    spellings.as_written.push_back(std::move(*head));
  }
  // The designation and name of a comet without parentheses, also before a parenthesis
  // passed over: "C/1995 O1 Hale-Bopp (1995)".
  for (std::size_t k = 0, n = spellings.as_written.size(); k < n; ++k) {
    if (std::optional<std::string> comet = CometNameInParentheses(spellings.as_written[k])) {
      spellings.as_written.push_back(std::move(*comet));
    }
  }
  spellings.run_in = RunInNumberAndName(text);
  return spellings;
}

}  // namespace kelvane
