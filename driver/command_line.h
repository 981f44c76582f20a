#pragma once
// The command line: options first, then the inputs.
//
//   kelvane [-q] [-o DIR] [--only LIST] [--format KIND] [--names KIND] [--prune
//           [--dry-run]] [--] INPUT...
//
// The first argument that is no option, and every argument after it or after "--", is an
// input; "-" is standard input. Long options take their value as the next argument or
// after "=" (--output=DIR). The switches /?, -? and /help as the first argument, and no
// argument at all, ask for the help text of earlier versions.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/reader_choice.h"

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
  std::optional<std::string> output;   // -o, --output: the directory
  std::optional<std::string> only;     // --only: the list, "@FILE" as given
  std::optional<Reader> format;        // --format: the reader for every input
  bool unpacked_names = false;         // --names unpacked; --names packed, the default
  bool prune = false;                  // --prune: stale ELM files removed after the input
  bool dry_run = false;                // --dry-run: with --prune, named and not removed
  std::vector<std::string> inputs;
};

// Given: args, the arguments after the program name.
// Returns: what the command line asks for; kRefused with a message for an unknown option
//          (it names the option and points to --help), an option without its value, an
//          unknown format, no input, --prune with --only or with more than one input,
//          --dry-run without --prune, or standard input without --format database or
//          --format comets (element blocks read their answers from standard input).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace kelvane
