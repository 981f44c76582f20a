// The wide command line split with its quotes seen, and * and ? expanded against the
// directory's file names by Kelvane's own matching: FindFirstFileW would also match the
// short (8.3) names, so that "*.DAT" took "notes.DATA" (short name NOTES~1.DAT).

#include "platform/command_line_windows.h"

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <algorithm>

#include "platform/utf16_windows.h"

namespace kelvane::platform::windows {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// The UTF-16 units of the character that starts at name[at]: 2 for a surrogate pair.
std::size_t CharacterLength(std::wstring_view name, std::size_t at) {
  // An unpaired surrogate counts as one character, so an ill-formed name still moves the matching
  // on by at least one unit.
  return at + 1 < name.size() && IS_HIGH_SURROGATE(name[at]) && IS_LOW_SURROGATE(name[at + 1])
             ? 2
             : 1;
}

bool SameIgnoringCase(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// * and ? only; the ".*" of note 1 is MatchesWildcard's.
bool MatchesStarsAndMarks(std::wstring_view name, std::wstring_view pattern) {
  // Greedy matching with one point of return: after a mismatch only the last * is widened, since
  // it can take whatever an earlier one could have taken more of. For "abcbd" against "a*bd" the *
  // first takes nothing, b matches and d fails on c; the * then grows to "b" and to "bc", after
  // which "bd" matches to the end.
  std::size_t n = 0, p = 0;
  // Where the last * stood and the name position it was last tried from.
  std::size_t star = std::wstring_view::npos, star_n = 0;
  while (n < name.size()) {
    const std::size_t length = CharacterLength(name, n);
    if (p < pattern.size() && pattern[p] == L'*') {
      star = ++p;
      star_n = n;
    } else if (p < pattern.size() && pattern[p] == L'?') {
      ++p;
      n += length;
    } else if (const std::size_t wanted = p < pattern.size() ? CharacterLength(pattern, p) : 0;
               wanted > 0 && SameIgnoringCase(name.substr(n, length), pattern.substr(p, wanted))) {
      p += wanted;
      n += length;
    } else if (star != std::wstring_view::npos) {
      // The * takes one character more.
      p = star;
      // Stepping by whole characters keeps the * from ending inside a surrogate pair.
      star_n += CharacterLength(name, star_n);
      n = star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != text.npos; }

// Where the last component of path starts: after its last \ or /, or after "C:".
std::size_t LastComponent(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash != path.npos) return slash + 1;
  // "C:*.dat" gives 2, so the directory part stays "C:" and the search goes to that drive's
  // current directory.
  return path.size() >= 2 && path[1] == L':' ? 2 : 0;
}

bool BeforeByName(const std::wstring& a, const std::wstring& b) {
  const int order = CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                         static_cast<int>(b.size()), TRUE);
  // Names that differ only in letter case are ordered by their units, so the result does not
  // depend on the order in which the directory lists them.
  return order == CSTR_EQUAL ? a < b : order == CSTR_LESS_THAN;
}

// The files of pattern's directory that match its last component, sorted; none when the
// directory cannot be read.
std::vector<std::wstring> Matches(const std::wstring& pattern) {
  const std::size_t last = LastComponent(pattern);
  const std::wstring directory = pattern.substr(0, last);
  const std::wstring_view wanted = std::wstring_view(pattern).substr(last);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileExW((directory + L"*").c_str(), FindExInfoBasic, &found,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // The entries . and .. carry the directory attribute, so this test drops them as well.
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
        MatchesWildcard(found.cFileName, wanted)) {
      names.emplace_back(found.cFileName);
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  std::sort(names.begin(), names.end(), BeforeByName);
  // The directory part is empty or still ends in its separator or colon, so plain joining gives a
  // path in the form typed.
  for (std::wstring& name : names) name.insert(0, directory);
  return names;
}

}  // namespace

std::vector<CommandArgument> SplitCommandLine(std::wstring_view line) {
  std::vector<CommandArgument> arguments;
  std::size_t at = 0;
  CommandArgument program;
  if (at < line.size() && line[at] == L'"') {
    program.quoted = true;
    const std::size_t end = line.find(L'"', at + 1);
    program.text = line.substr(at + 1, end == line.npos ? line.npos : end - at - 1);
    at = end == line.npos ? line.size() : end + 1;
  }
  while (at < line.size() && !IsBlank(line[at])) program.text += line[at++];
  arguments.push_back(std::move(program));

  for (;;) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at == line.size()) return arguments;
    CommandArgument argument;
    bool in_quotes = false;
    // An argument starts at a character that is not blank, so this loop runs at least once: a lone
    // "" gives an empty argument marked as quoted instead of vanishing. Without a closing quote
    // the argument runs to the end of the line.
    while (at < line.size() && (in_quotes || !IsBlank(line[at]))) {
      if (line[at] == L'\\') {
        std::size_t backslashes = 0;
        while (at < line.size() && line[at] == L'\\') ++backslashes, ++at;
        if (at < line.size() && line[at] == L'"') {
          // After an even run the quote is left for the next turn of the loop, where it starts or
          // ends a quoted part; after an odd run it is used up here as text. Three backslashes and
          // a quote thus give one backslash and a quote, and the quoted mark stays as it was.
          argument.text.append(backslashes / 2, L'\\');
          if (backslashes % 2 == 1) {
            argument.text += L'"';
            ++at;
          }
        } else {
          argument.text.append(backslashes, L'\\');
        }
      } else if (line[at] == L'"') {
        argument.quoted = true;
        ++at;
        // The doubled quote also ends the part, so "a""b c" gives a"b as one argument and c as the
        // next.
        if (in_quotes && at < line.size() && line[at] == L'"') {
          argument.text += L'"';
          ++at;
        }
        in_quotes = !in_quotes;
      } else {
        argument.text += line[at++];
      }
    }
    arguments.push_back(std::move(argument));
  }
}

bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern) {
  if (MatchesStarsAndMarks(name, pattern)) return true;
  // For "K19A01B" and "K19*.*" the first try fails for want of a dot; without its last two
  // characters the pattern is "K19*", which matches.
  return pattern.ends_with(L".*") && name.find(L'.') == name.npos &&
         MatchesStarsAndMarks(name, pattern.substr(0, pattern.size() - 2));
}

std::vector<std::string> ExpandWildcards(const std::vector<CommandArgument>& arguments,
                                         std::span<const std::string_view> options_with_value) {
  std::vector<std::string> expanded;
  bool options_ended = false;
  bool value_next = false;
  for (const CommandArgument& argument : arguments) {
    const std::string text = Narrow(argument.text);
    const bool value = value_next;
    value_next = false;
    bool input = !value && !argument.quoted && text != "/?";
    if (!options_ended && !value && text.starts_with('-') && text != "-") {
      input = false;
      options_ended = text == "--";
      value_next = std::find(options_with_value.begin(), options_with_value.end(), text) !=
                   options_with_value.end();
    }
    const std::size_t last = LastComponent(argument.text);
    if (!input || !HasWildcard(std::wstring_view(argument.text).substr(last)) ||
        HasWildcard(std::wstring_view(argument.text).substr(0, last))) {
      expanded.push_back(text);
      continue;
    }
    const std::vector<std::wstring> matches = Matches(argument.text);
    if (matches.empty()) expanded.push_back(text);
    for (const std::wstring& match : matches) {
      // A file named like an option ("--prune", "-q") is an input: written as a path of
      // the current directory, no parser takes it for an option.
      expanded.push_back(!options_ended && match.starts_with(L'-') ? ".\\" + Narrow(match)
                                                                   : Narrow(match));
    }
  }
  return expanded;
}

}  // namespace kelvane::platform::windows
