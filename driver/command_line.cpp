#include "driver/command_line.h"

#include <cstddef>

namespace kelvane {

namespace {

constexpr std::string_view kSeeUsage = "; kelvane --help lists the options";

bool IsEarlierHelpSwitch(std::string_view arg) {
  return arg == "/?" || arg == "-?" || arg == "/help";
}

CommandLine Refused(std::string message) {
  CommandLine line;
  line.action = CommandLine::Action::kRefused;
  line.refusal = std::move(message);
  return line;
}

std::optional<Reader> FormatNamed(std::string_view kind) {
  if (kind == "database") return Reader::kOrbitDatabase;
  if (kind == "comets") return Reader::kCometFile;
  if (kind == "blocks") return Reader::kElementBlocks;
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  if (args.empty() || IsEarlierHelpSwitch(args[0])) {
    line.action = CommandLine::Action::kEarlierHelp;
    return line;
  }
  std::size_t k = 0;
  for (; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (arg == "--") {
      ++k;
      break;
    }
    if (arg == "-" || !arg.starts_with('-')) break;
    if (arg == "-h" || arg == "--help") {
      line.action = CommandLine::Action::kUsage;
      return line;
    }
    if (arg == "--version") {
      line.action = CommandLine::Action::kVersion;
      return line;
    }
    if (arg == "-q" || arg == "--quiet") {
      line.quiet = true;
      continue;
    }
    if (arg == "--prune" || arg == "--dry-run") {
      (arg == "--prune" ? line.prune : line.dry_run) = true;
      continue;
    }
    // An option with a value: "--name value", "--name=value", "-o value".
    std::string_view name = arg;
    std::optional<std::string_view> value;
    if (std::size_t equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
    }
    const bool output = name == "-o" || name == "--output";
    if (!output && name != "--only" && name != "--format" && name != "--names") {
      return Refused(" Unknown option " + std::string(arg) + std::string(kSeeUsage));
    }
    if (!value) {
      if (k + 1 == args.size()) {
        const char* what = output             ? "a directory"
                           : name == "--only" ? "a list of names"
                           : name == "--names" ? "packed or unpacked"
                                              : "a format";
        return Refused(" The option " + std::string(name) + " needs " + what +
                       std::string(kSeeUsage));
      }
      value = args[++k];
    }
    if (output) {
      line.output = std::string(*value);
    } else if (name == "--only") {
      line.only = std::string(*value);
    } else if (name == "--names") {
      if (*value != "packed" && *value != "unpacked") {
        return Refused(" Unknown naming \"" + std::string(*value) +
                       "\" for --names: it is packed or unpacked");
      }
      line.unpacked_names = *value == "unpacked";
    } else {
      line.format = FormatNamed(*value);
      if (!line.format) {
        return Refused(" Unknown format \"" + std::string(*value) +
                       "\" for --format: it is database, comets or blocks");
      }
    }
  }
  line.inputs.assign(args.begin() + static_cast<std::ptrdiff_t>(k), args.end());
  if (line.inputs.empty()) return Refused(" No input file named" + std::string(kSeeUsage));
  if (line.dry_run && !line.prune) {
    return Refused(" The option --dry-run goes with --prune" + std::string(kSeeUsage));
  }
  if (line.prune && line.only) {
    return Refused(" The option --prune needs the whole database and can not go with --only" +
                   std::string(kSeeUsage));
  }
  if (line.prune && line.inputs.size() != 1) {
    return Refused(" The option --prune takes exactly one input, the orbit database" +
                   std::string(kSeeUsage));
  }
  for (const std::string& input : line.inputs) {
    if (input == "-" && (!line.format || *line.format == Reader::kElementBlocks)) {
      return Refused(
          " Standard input (\"-\") is read only with --format database or --format comets:"
          " element blocks need standard input for their answers");
    }
  }
  return line;
}

}  // namespace kelvane
