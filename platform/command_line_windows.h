#pragma once
// The Windows command line: the arguments as the program reads them from the wide command
// line, with whether each was quoted, and the expansion of * and ? in unquoted inputs,
// which on Windows the program does itself (cmd hands the pattern over as typed). Windows
// only.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::platform::windows {

// One argument of the command line.
struct CommandArgument {
  std::wstring text;    // as CommandLineToArgvW gives it
  bool quoted = false;  // some part of it stood between double quotes
};

// Splits a command line into its arguments, the program's name first.
// Given: line, a command line as GetCommandLineW gives it.
// Returns: the arguments, each text as CommandLineToArgvW gives it.
// Notes:
//  1. The program's name ends at the next quote when it starts with one, else at the
//     first blank; a backslash has no weight in it.
//  2. After it, blanks and tabs outside quotes part the arguments; 2n backslashes and a
//     quote give n backslashes and start or end a quoted part, 2n+1 backslashes and a
//     quote give n backslashes and a quote; other backslashes stand as they are; "" in a
//     quoted part gives one quote and ends the part.
std::vector<CommandArgument> SplitCommandLine(std::wstring_view line);

// Whether name matches pattern as cmd matches one: * any run of characters, ? any one
// character, letter case ignored as the file system ignores it.
// Notes:
//  1. A pattern that ends in ".*" also matches the names that have no dot where the
//     pattern has its ".*": "*.*" matches every name, "K19*.*" matches "K19A01B".
bool MatchesWildcard(std::wstring_view name, std::wstring_view pattern);

// The arguments with each unquoted input that holds * or ? in its last component replaced
// by the files (not directories) of its directory whose names match that component,
// sorted by name ignoring letter case; the directory part is kept as typed.
// Given: arguments, those after the program's name; options_with_value, the options whose
//   value may be the next argument ("-o", "--only").
// Returns: the arguments in UTF-8.
// Notes:
//  1. Never expanded: an argument that starts with "-" (an option; "-" alone is standard
//     input), the value after an option of options_with_value, "/?", a quoted argument, an
//     argument with * or ? before its last component, and one that matches no file: it
//     stays as typed, for the run to name as an input that no file matches.
//  2. After "--" every argument is an input.
//  3. A match is always an input: one that would start with "-" (a file named "--prune"
//     matched by "*") is given as ".\--prune", as a path of the current directory.
std::vector<std::string> ExpandWildcards(const std::vector<CommandArgument>& arguments,
                                         std::span<const std::string_view> options_with_value);

}  // namespace kelvane::platform::windows
