#pragma once
// The command line: options anywhere among the inputs, as GNU tools take them.
//
//   kelvane [-qv] [--sync] [-o DIR] [--only LIST] [--where EXPR]... [--format KIND]
//           [--names KIND] [--prune [--max-prune N|all]] [--dry-run] [--] INPUT...
//
// Notes:
// 1. The whole line is parsed before anything is read or written: an option after the
//    inputs holds for every input, and a wrong line is refused before the first input.
// 2. "--" ends the options: every argument after it is an input. "-" alone is standard
//    input.
// 3. Short options group and take their value attached or as the next argument (-qo DIR,
//    -oDIR, -o DIR); long ones take it as the next argument or after "=" (--output=DIR).
// 4. A long option may be shortened to any prefix that begins no other (--out, --qui), as
//    GNU getopt_long takes them, except the options that remove files (--prune), which are
//    taken only whole. An unknown long option one edit or one swap of neighbours away from
//    an option is refused with that option named ("did you mean --output?").
// 5. --help and --version act when they are met: what follows them is not looked at.
// 6. The switches /?, -? and /help as the first argument, and no argument at all, ask for
//    the help text of earlier versions; anywhere else /? and /help are inputs, except
//    under the Windows habits (CommandHabits).

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "readers/reader_choice.h"
#include "readers/where_expression.h"

namespace kelvane {

struct CommandLine {
  enum class Action {
    kEarlierHelp,  // the 17-line help text of earlier versions
    kUsage,        // --help, -h
    kVersion,      // --version
    kConvert,
    kRefused,      // a wrong command line: refusal tells why
  };
  Action action = Action::kConvert;
  std::string refusal;
  bool quiet = false;                  // -q, --quiet
  bool verbose = false;                // -v, --verbose: each file written named
  bool sync = false;                   // --sync: every ELM file on the disk before its name
  std::optional<std::string> output;   // -o, --output: the directory
  std::optional<std::string> only;     // --only: the list, "@FILE" as given
  // --where, each parsed as it is met; several are all required.
  std::optional<where::Expression> where;
  std::optional<Reader> format;        // --format: the reader for every input
  bool unpacked_names = false;         // --names unpacked; --names packed, the default
  bool prune = false;                  // --prune: stale ELM files removed after the input
  bool dry_run = false;                // --dry-run: nothing written, what would be is told
  // --max-prune: with --prune, the most files of objects not in the input that may go
  // (kNoPruneBound: --max-prune all); none given: a share of the objects read.
  std::optional<std::uint64_t> max_prune;
  static constexpr std::uint64_t kNoPruneBound = std::numeric_limits<std::uint64_t>::max();
  std::vector<std::string> inputs;
};

// The habits of the command line of the system the program runs on.
enum class CommandHabits {
  kPosix,
  // No Windows file name is "/?" or holds a double quote. So "/?" anywhere on the line
  // asks for the help text of earlier versions, as it does of Windows programs; and an
  // argument that holds a quote is a slip of the quoting, where a \ before a closing quote
  // keeps the quote ("C:\My Orbits\" runs on into the arguments after it).
  kWindows,
};

#ifdef _WIN32
inline constexpr CommandHabits kSystemHabits = CommandHabits::kWindows;
#else
inline constexpr CommandHabits kSystemHabits = CommandHabits::kPosix;
#endif

// Given: args, the arguments after the program name; habits, those of the system.
// Returns: what the command line asks for; kRefused with a message for an unknown option
//          (it names the option and points to --help), an option without its value or
//          with an empty one, a value given to an option that takes none, an unknown
//          format or naming, an expression of --where that does not parse (the message
//          quotes it and names the place), no input, --prune with --only or with more
//          than one input, --max-prune without --prune, a --max-prune that is neither a
//          count nor "all", or standard input without --format database or
//          --format comets (element blocks read their answers from standard input).
//          Under the Windows habits: kEarlierHelp when any argument is "/?"; else kRefused
//          for an argument that holds a double quote, with the hint to write the part
//          before the quote without its last \.
CommandLine ParseCommandLine(const std::vector<std::string>& args,
                             CommandHabits habits = kSystemHabits);

// Every spelling of the options that take a value, which may be the next argument: "-o",
// "--output" and each prefix that the parser takes for it ("--ou", "--out", ...). The parser
// knows no other, and on Windows, where the program expands * and ? in its inputs itself,
// that argument is left as typed.
std::vector<std::string> OptionsWithValue();

}  // namespace kelvane
