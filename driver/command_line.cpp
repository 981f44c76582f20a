#include "driver/command_line.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <variant>

namespace kelvane {

namespace {

constexpr std::string_view kSeeUsage = "; kelvane --help lists the options";

// What an option does with its value (empty for a switch).
// Returns: the reason the value is refused, or nothing.
using Apply = std::optional<std::string> (*)(CommandLine& line, std::string_view value);

struct Option {
  char short_name;             // '\0': no short form
  std::string_view long_name;  // without its "--"
  std::string_view value;      // what the value is ("a directory"); empty for a switch
  Apply apply;
};

std::optional<Reader> FormatNamed(std::string_view kind) {
  if (kind == "database") return Reader::kOrbitDatabase;
  if (kind == "comets") return Reader::kCometFile;
  if (kind == "blocks") return Reader::kElementBlocks;
  return std::nullopt;
}

// The bound of --max-prune: "all", or a count in decimal digits.
std::optional<std::uint64_t> PruneBoundNamed(std::string_view bound) {
  if (bound == "all") return CommandLine::kNoPruneBound;
  // Ten digits are more files than any directory holds; more digits are no count.
  if (bound.empty() || bound.size() > 10) return std::nullopt;
  std::uint64_t count = 0;
  for (char c : bound) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return count;
}

// Every option: one row each. An option whose apply sets an action other than kConvert
// ends the parse when it is met.
constexpr Option kOptions[] = {
    {'o', "output", "a directory",
     [](CommandLine& line, std::string_view dir) -> std::optional<std::string> {
       line.output = std::string(dir);
       return std::nullopt;
     }},
    {'\0', "only", "a list of names",
     [](CommandLine& line, std::string_view list) -> std::optional<std::string> {
       line.only = std::string(list);
       return std::nullopt;
     }},
    {'\0', "where", "an expression",
     [](CommandLine& line, std::string_view text) -> std::optional<std::string> {
       std::variant<where::Expression, std::string> parsed = where::Expression::Parse(text);
       if (std::string* refusal = std::get_if<std::string>(&parsed)) {
         std::string message("--where '");
         return message.append(text).append("': ").append(*refusal);
       }
       if (!line.where) line.where.emplace();
       line.where->AndWith(std::get<where::Expression>(parsed));
       return std::nullopt;
     }},
    {'\0', "format", "a format",
     [](CommandLine& line, std::string_view kind) -> std::optional<std::string> {
       line.format = FormatNamed(kind);
       if (line.format) return std::nullopt;
       return "--format: unknown format \"" + std::string(kind) +
              "\": it is database, comets or blocks";
     }},
    {'\0', "names", "packed or unpacked",
     [](CommandLine& line, std::string_view kind) -> std::optional<std::string> {
       if (kind != "packed" && kind != "unpacked") {
         return "--names: unknown naming \"" + std::string(kind) +
                "\": it is packed or unpacked";
       }
       line.unpacked_names = kind == "unpacked";
       return std::nullopt;
     }},
    {'\0', "prune", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.prune = true;
       return std::nullopt;
     }},
    {'\0', "max-prune", "a count of files or all",
     [](CommandLine& line, std::string_view bound) -> std::optional<std::string> {
       line.max_prune = PruneBoundNamed(bound);
       if (line.max_prune) return std::nullopt;
       return "--max-prune: \"" + std::string(bound) +
              "\" is no bound: it is a count of files (0 or more) or all";
     }},
    {'\0', "dry-run", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.dry_run = true;
       return std::nullopt;
     }},
    {'q', "quiet", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.quiet = true;
       return std::nullopt;
     }},
    {'v', "verbose", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.verbose = true;
       return std::nullopt;
     }},
    {'\0', "sync", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.sync = true;
       return std::nullopt;
     }},
    {'h', "help", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.action = CommandLine::Action::kUsage;
       return std::nullopt;
     }},
    {'\0', "version", "",
     [](CommandLine& line, std::string_view) -> std::optional<std::string> {
       line.action = CommandLine::Action::kVersion;
       return std::nullopt;
     }},
};

// The long options that destroy files: taken only written out whole, never by a prefix,
// so that a slip of the keyboard or an option added later never removes a file.
constexpr std::string_view kTakenOnlyWhole[] = {"prune", "max-prune"};

bool TakenOnlyWhole(const Option& option) {
  return std::find(std::begin(kTakenOnlyWhole), std::end(kTakenOnlyWhole), option.long_name) !=
         std::end(kTakenOnlyWhole);
}

bool IsEarlierHelpSwitch(std::string_view arg) {
  return arg == "/?" || arg == "-?" || arg == "/help";
}

const Option* ShortOption(char name) {
  for (const Option& option : kOptions) {
    if (option.short_name != '\0' && option.short_name == name) return &option;
  }
  return nullptr;
}

// Whether a and b differ by at most one edit: a character added, dropped or replaced, or
// two neighbours swapped ("ouptut" and "output").
bool OneEditApart(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t k = 0;
  while (k < a.size() && a[k] == b[k]) ++k;
  if (k == a.size()) return true;
  if (a.size() == b.size()) {
    return a.substr(k + 1) == b.substr(k + 1) ||
           (k + 1 < a.size() && a[k] == b[k + 1] && a[k + 1] == b[k] &&
            a.substr(k + 2) == b.substr(k + 2));
  }
  return a.substr(k) == b.substr(k + 1);
}

// The long option named, as GNU getopt_long takes it: written whole, or by a prefix that
// begins no other option, unless the option is taken only whole.
// Returns: the option, or null and why none: "unknown option" with a near one named, or
// "ambiguous option" with those it begins.
const Option* LongOption(std::string_view name, std::string& refusal) {
  std::vector<const Option*> begun;
  for (const Option& option : kOptions) {
    if (option.long_name == name) return &option;
    if (option.long_name.starts_with(name) && !TakenOnlyWhole(option)) begun.push_back(&option);
  }
  if (begun.size() == 1 && !name.empty()) return begun.front();
  if (begun.size() > 1 && !name.empty()) {
    refusal = "ambiguous option: it begins";
    for (std::size_t k = 0; k < begun.size(); ++k) {
      refusal.append(k == 0 ? " --" : k + 1 < begun.size() ? ", --" : " and --");
      refusal.append(begun[k]->long_name);
    }
    return nullptr;
  }
  refusal = "unknown option";
  for (const Option& option : kOptions) {
    const bool begins = option.long_name.starts_with(name) && !name.empty();
    if (begins || OneEditApart(name, option.long_name)) {
      refusal.append(" (did you mean --").append(option.long_name).append("?");
      if (TakenOnlyWhole(option)) refusal.append(" it is taken only written out whole");
      refusal.append(")");
      break;
    }
  }
  return nullptr;
}

// The refusal of a Windows argument that holds a double quote at quote: cmd's quoting
// turns \" into a quote that stays in the text, so "C:\My Orbits\" -q reaches the
// program as the one argument C:\My Orbits" -q.
std::string QuoteSlip(std::string_view arg, std::size_t quote) {
  std::string message(arg);
  message.append(": holds a double quote: a \\ before a closing quote keeps the quote");
  if (quote > 0) {
    message.append("; write \"").append(arg.substr(0, quote)).append("\" without the last \\");
  }
  return message;
}

CommandLine Refused(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::kRefused;
  // Built by appending: GCC warns of an overlap in "..." + message that cannot happen.
  line.refusal.append("kelvane: ").append(message).append(kSeeUsage);
  return line;
}

// Reads the arguments one by one; each option's value is attached to it or is the next
// argument.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  CommandLine Parse() {
    while (next_ < args_.size()) {
      const std::string_view arg = args_[next_++];
      if (arg == "--") {
        line_.inputs.insert(line_.inputs.end(), args_.begin() + static_cast<std::ptrdiff_t>(next_),
                            args_.end());
        break;
      }
      if (arg == "-" || !arg.starts_with('-')) {
        line_.inputs.emplace_back(arg);
        continue;
      }
      if (arg.starts_with("--") ? !TakeLong(arg.substr(2)) : !TakeShorts(arg.substr(1))) {
        return Refused(std::move(refusal_));
      }
      if (line_.action != CommandLine::Action::kConvert) return line_;
    }
    return Checked();
  }

 private:
  // "--name", "--name=value" or "--name value".
  bool TakeLong(std::string_view arg) {
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    std::string refusal;
    const Option* option = LongOption(name, refusal);
    if (option == nullptr) return Refuse("--" + std::string(name) + ": " + refusal);
    // Messages name the option whole, also when it was given by a prefix.
    const std::string spelled = "--" + std::string(option->long_name);
    if (equals == arg.npos) return TakeValue(*option, spelled, std::nullopt);
    if (option->value.empty()) return Refuse(spelled + ": takes no value");
    return TakeValue(*option, spelled, arg.substr(equals + 1));
  }

  // A group of short options, "-qo DIR" or "-qoDIR": the first that takes a value takes
  // the rest of the group, or the next argument.
  bool TakeShorts(std::string_view group) {
    for (std::size_t k = 0; k < group.size(); ++k) {
      const Option* option = ShortOption(group[k]);
      const std::string spelled = std::string("-") + group[k];
      if (option == nullptr) return Refuse(spelled + ": unknown option");
      if (!option->value.empty()) {
        std::optional<std::string_view> attached;
        if (k + 1 < group.size()) attached = group.substr(k + 1);
        return TakeValue(*option, spelled, attached);
      }
      if (!TakeValue(*option, spelled, std::nullopt)) return false;
      if (line_.action != CommandLine::Action::kConvert) return true;
    }
    return true;
  }

  bool TakeValue(const Option& option, const std::string& spelled,
                 std::optional<std::string_view> value) {
    if (!option.value.empty() && !value) {
      if (next_ < args_.size()) value = args_[next_++];
    }
    if (!option.value.empty() && (!value || value->empty())) {
      return Refuse(spelled + ": needs " + std::string(option.value));
    }
    std::optional<std::string> refused = option.apply(line_, value.value_or(""));
    return !refused || Refuse(std::move(*refused));
  }

  bool Refuse(std::string message) {
    refusal_ = std::move(message);
    return false;
  }

  // What only the whole line shows: an input, the options that go together, and standard
  // input read by a reader that does not ask.
  CommandLine Checked() {
    if (line_.inputs.empty()) return Refused("no input file named");
    if (line_.max_prune && !line_.prune) return Refused("--max-prune: goes only with --prune");
    if (line_.prune && line_.only) {
      return Refused("--prune: needs the whole database and can not go with --only");
    }
    if (line_.prune && line_.inputs.size() != 1) {
      return Refused("--prune: takes exactly one input, the orbit database");
    }
    for (const std::string& input : line_.inputs) {
      if (input == "-" && (!line_.format || *line_.format == Reader::kElementBlocks)) {
        return Refused(
            "-: standard input is read only with --format database or --format comets, as"
            " element blocks need it for their answers");
      }
    }
    return line_;
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
  CommandLine line_;
  std::string refusal_;
};

}  // namespace

std::vector<std::string> OptionsWithValue() {
  std::vector<std::string> spellings;
  std::string unused;
  for (const Option& option : kOptions) {
    if (option.value.empty()) continue;
    if (option.short_name != '\0') spellings.push_back(std::string("-") + option.short_name);
    for (std::size_t n = 1; n <= option.long_name.size(); ++n) {
      if (LongOption(option.long_name.substr(0, n), unused) == &option) {
        spellings.push_back("--" + std::string(option.long_name.substr(0, n)));
      }
    }
  }
  return spellings;
}

CommandLine ParseCommandLine(const std::vector<std::string>& args, CommandHabits habits) {
  const bool windows = habits == CommandHabits::kWindows;
  if (args.empty() || IsEarlierHelpSwitch(args[0]) ||
      (windows && std::find(args.begin(), args.end(), "/?") != args.end())) {
    CommandLine line;
    line.action = CommandLine::Action::kEarlierHelp;
    return line;
  }
  if (windows) {
    for (const std::string& arg : args) {
      if (const std::size_t quote = arg.find('"'); quote != arg.npos) {
        return Refused(QuoteSlip(arg, quote));
      }
    }
  }
  return Parser(args).Parse();
}

}  // namespace kelvane
