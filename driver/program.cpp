#include "driver/program.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/help.h"
#include "driver/path_split.h"
#include "driver/summary.h"
#include "driver/usage.h"
#include "platform/output_directory.h"
#include "platform/process.h"
#include "readers/case_ledger.h"
#include "readers/error.h"
#include "readers/line_shape.h"
#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_result.h"
#include "readers/selection.h"
#include "text/console.h"
#include "text/input_error.h"
#include "text/program_end.h"
#include "text/text_file.h"

namespace kelvane {

namespace {

ReaderResult Read(Reader reader, std::string_view InFile, const ReaderContext& context) {
  switch (reader) {
    case Reader::kOrbitDatabase:
      return ReadMPCOrb(InFile, context);
    case Reader::kCometFile:
      return ReadCometEls(InFile, context);
    case Reader::kElementBlocks:
      break;
  }
  return ReadElems(InFile, context);
}

// The message for an input that the block reader, chosen by its name, finds to be of
// another format.
std::string OtherFormatMessage(std::string_view InFile, LineShape shape) {
  const bool database = shape == LineShape::kDatabase;
  std::string message(" ");
  message.append(InFile).append(database ? " looks like the orbit database"
                                         : " looks like the comet file");
  message.append(", not element blocks: not converted; \"kelvane --format ");
  message.append(database ? "database " : "comets ").append(InFile).append("\" reads it as ");
  return message.append(database ? "the database" : "the comet file");
}

// How the conversion of one input ended.
enum class Outcome {
  kConverted,  // every element set met was written
  kFailed,     // not so: the exit status is 1
  kRunEnded,   // failed at a file the directory would refuse to every later input too
};

// Converts one input and ends it with its summary line. A failure that ends the whole
// run otherwise goes on to the caller: a block that does not decode, the end of the
// answers, a stop request.
Outcome ConvertInput(const std::string& InFile, const CommandLine& line, ReaderContext context) {
  Console& console = context.console;
  ReaderResult tally;
  context.tally = &tally;
  context.chosen_by_name = !line.format;
  const Reader reader = line.format ? *line.format : ChooseReader(InFile);
  const auto start = std::chrono::steady_clock::now();
  auto summary = [&] {
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    console.Warn(SummaryLine(InFile, tally, took.count()));
  };
  try {
    Read(reader, InFile, context);
  } catch (const InputNotRead&) {
    return Outcome::kFailed;
  } catch (const InputOfOtherFormat& other) {
    console.Warn(OtherFormatMessage(InFile, other.shape));
    return Outcome::kFailed;
  } catch (const InputError& failure) {
    console.Warn(failure.what());
    summary();
    return Outcome::kFailed;
  } catch (const ProgramEnd& end) {
    // After a keyboard break or a termination request the run ends at once.
    if (end.status == kExitFailure && !end.by_termination_signal) summary();
    throw;
  }
  summary();
  if (tally.run_ended) return Outcome::kRunEnded;
  return tally.failed() ? Outcome::kFailed : Outcome::kConverted;
}

// The names of --only: the comma-separated list, or the lines of the file after "@".
// False after a message when the file cannot be opened or the list names nothing.
bool LoadSelection(std::string_view only, Selection& selection, Console& console) {
  if (only.starts_with('@')) {
    TextFile list;
    if (!list.Open(only.substr(1))) {
      console.Warn(" Can not open the list of names " + std::string(only.substr(1)));
      return false;
    }
    LineText name;
    while (!list.AtEndOfText()) {
      list.ReadLine(name);
      selection.Add(name);
    }
  } else {
    selection.AddList(only);
  }
  if (selection.empty()) {
    console.Warn(" The option --only names no object");
    return false;
  }
  return true;
}

// Opens and locks the output directory, DIR of -o or the current one: two runs writing
// into one directory would tear each other's files. Null after a message.
std::unique_ptr<platform::OutputDirectory> OpenOutput(const CommandLine& line,
                                                      Console& console) {
  platform::Result<std::unique_ptr<platform::OutputDirectory>> opened =
      platform::OutputDirectory::Open(line.output.value_or(""));
  if (opened.ok()) return std::move(opened.value);
  const std::string where = line.output ? *line.output : std::string("this directory");
  if (opened.refusal == platform::Refusal::kLocked) {
    console.Warn(" Can not write ELM files into " + where +
                 ": another run of Kelvane is writing into it; nothing written");
  } else if (line.output) {
    console.Warn(" Can not open the output directory " + *line.output + ": " + opened.reason);
  } else {
    console.Warn(" Can not open the output directory: " + opened.reason);
  }
  return nullptr;
}

// Converts every input in turn into the one output directory.
int Convert(const CommandLine& line, Console& console) {
  Selection selection;
  if (line.only && !LoadSelection(*line.only, selection, console)) return kExitFailure;
  console.UseStatusLine(line.quiet);
  console.WriteLine();
  console.WriteLine();
  std::unique_ptr<platform::OutputDirectory> output = OpenOutput(line, console);
  if (!output) return kExitFailure;

  // Where the directory ignores letter case, every file name of the run is kept, so that
  // no object is lost to another silently.
  std::optional<CaseLedger> ledger;
  if (output->IgnoresLetterCase()) ledger.emplace();
  ReaderContext context{console, *output};
  context.case_ledger = ledger ? &*ledger : nullptr;
  context.selection = line.only ? &selection : nullptr;
  context.quiet = line.quiet;
  bool failed = false;
  for (const std::string& input : line.inputs) {
    const Outcome outcome = ConvertInput(input, line, context);
    if (outcome != Outcome::kConverted) failed = true;
    // The names of --only are not looked for in what is left unread.
    if (outcome == Outcome::kRunEnded) return kExitFailure;
  }
  for (const std::string& name : selection.Unmatched()) {
    console.Warn(" No object matched the name \"" + name + "\" of --only");
    failed = true;
  }
  return failed ? kExitFailure : kExitOk;
}

int Run(const CommandLine& line, Console& console) {
  switch (line.action) {
    case CommandLine::Action::kEarlierHelp:
      console.WriteLine();
      console.WriteLine();
      PrintHelpMsg(console);
      return kExitOk;
    case CommandLine::Action::kUsage:
      PrintUsage(console);
      return kExitOk;
    case CommandLine::Action::kVersion:
      PrintVersion(console);
      return kExitOk;
    case CommandLine::Action::kRefused:
      console.Warn(line.refusal);
      return kExitFailure;
    case CommandLine::Action::kConvert:
      break;
  }
  return Convert(line, console);
}

}  // namespace

int RunProgram(int argc, const char* const* argv, Console& console) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  int status = kExitOk;
  try {
    try {
      try {
        status = Run(ParseCommandLine(args), console);
      } catch (const InputError& failure) {
        console.Warn(failure.what());
        status = kExitFailure;
      } catch (const RunStopped&) {
        console.ActOnStop();
      }
      console.ClearStatus();
      console.Flush();
      console.ActOnStop();  // a request that came during the last write
    } catch (const ProgramEnd& end) {
      status = end.status;
      if (end.by_termination_signal) {
        console.Flush();
        platform::EndByTerminationSignal();
      }
      console.Flush();
    }
  } catch (const ProgramEnd& flush_failed) {
    if (status == kExitOk) status = flush_failed.status;
  }
  return status;
}

}  // namespace kelvane
