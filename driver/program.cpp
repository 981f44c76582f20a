#include "driver/program.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/help.h"
#include "driver/reader_choice.h"
#include "driver/usage.h"
#include "output/elm_directory.h"
#include "output/prune.h"
#include "platform/input_file.h"
#include "platform/process.h"
#include "readers/line_shape.h"
#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_run.h"
#include "readers/run_reports.h"
#include "readers/selection.h"
#include "text/console.h"
#include "text/message_line.h"
#include "text/run_end.h"
#include "text/text_file.h"

namespace kelvane {

namespace {

// Exit statuses a script can rely on.
constexpr int kExitOk = 0;        // every element set met was written
constexpr int kExitFailure = 1;   // any failure: input, output, decoding, console
constexpr int kExitUsage = 2;     // a wrong command line, refused before anything is done
constexpr int kExitBreak = 255;   // keyboard break (Ctrl-C)

void Read(Reader reader, TextFile& file, const ReaderContext& context, ReaderTally& tally) {
  switch (reader) {
    case Reader::kOrbitDatabase:
      return ReadMPCOrb(file, context, tally);
    case Reader::kCometFile:
      return ReadCometEls(file, context, tally);
    case Reader::kElementBlocks:
      break;
  }
  ReadElems(file, context, tally);
}

// The reader for an input that its name gives to the block reader: the database or comet
// reader when the first lines are of that format, and the line that says so; the block
// reader otherwise. A database under another name (NEA.txt, MPCORB (1).DAT) would
// otherwise be asked about as element blocks, question after nonsense question.
Reader ReaderByContent(TextFile& file, std::string_view InFile, Console& console) {
  std::string_view text = file.Lookahead();
  while (!HoldsFirstLine(text)) {
    const std::size_t had = text.size();
    text = file.Lookahead(had + 1);
    if (text.size() == had) break;  // the text has ended, or the block is full
  }
  switch (ShapeOfFirstLines(text)) {
    case LineShape::kDatabase:
      console.Warn(MessageLine(InputName(InFile), "read as the orbit database, by what it holds"));
      return Reader::kOrbitDatabase;
    case LineShape::kCometFile:
      console.Warn(MessageLine(InputName(InFile), "read as the comet file, by what it holds"));
      return Reader::kCometFile;
    case LineShape::kOther:
      break;
  }
  return Reader::kElementBlocks;
}

// With --prune, after the input: the stale ELM files removed when the input is the orbit
// database, read whole; else a message and nothing removed. False when it failed.
bool PruneAfter(Reader reader, std::string_view InFile, bool read_whole,
                const ReaderContext& context, ReaderTally& tally) {
  Console& console = context.console;
  if (reader != Reader::kOrbitDatabase) {
    console.Warn(MessageLine(InputName(InFile), "nothing pruned",
                             "--prune follows only an orbit database, and this input is read "
                             "as another format"));
    return false;
  }
  if (!read_whole) {
    console.Warn(MessageLine(InputName(InFile), "nothing pruned", "it was not read whole"));
    return false;
  }
  const PruneOutcome outcome = context.directory.Prune(tally.sets_written + tally.sets_skipped);
  tally.files_pruned = outcome.pruned;
  return !outcome.failed;
}

// Converts one input into tally and ends it with its summary line, after the report of
// a failure that ended it (and with --prune, what was pruned). A stop request goes on to
// the caller. A prune that failed counts as a failure of the input (kInputFailed).
// Returns: how far that failure reaches; nothing when the input was read to its end.
std::optional<EndReach> ConvertInput(const std::string& InFile, const CommandLine& line,
                                     ReaderContext context, ReaderTally& tally) {
  Console& console = context.console;
  Reader reader = line.format ? *line.format : ChooseReader(InFile);
  const auto start = std::chrono::steady_clock::now();
  std::optional<EndReach> ended;
  try {
    // Opened once: standard input and a FIFO cannot be read twice, so the reader chosen
    // reads on from the bytes looked at.
    TextFile file;
    OpenInput(file, InFile, context);
    // Asked for, a reader reads whatever it is given.
    if (!line.format && reader == Reader::kElementBlocks) {
      reader = ReaderByContent(file, InFile, console);
    }
    Read(reader, file, context, tally);
  } catch (const ConversionEnd& end) {
    if (!end.report().empty()) console.Warn(end.report());
    if (end.reach == EndReach::kInputNotConverted) return end.reach;
    ended = end.reach;
  }
  try {
    EndWrites(context, tally);
  } catch (const ConversionEnd& end) {
    console.Warn(end.report());
    ended = end.reach;
  }
  if (tally.files_lost > 0) console.Warn(LetterCaseLosses(InFile, tally));
  if (line.prune) {
    tally.pruning = true;
    tally.dry_run = line.dry_run;
    if (!PruneAfter(reader, InFile, !ended, context, tally) && !ended) {
      ended = EndReach::kInputFailed;
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  console.Warn(SummaryLine(InFile, tally, took.count()));
  return ended;
}

// The most bytes of text a list of names for --only holds (16 MiB): the names of every
// numbered minor planet take a few MiB; more is no list (a device, a wrong file).
constexpr std::uint64_t kMaxListBytes = 16u << 20;

// The names of the list file, a line each by the line-reading rule (TextFile::ReadLine).
// Returns: why the file is refused, empty when it is not: larger than kMaxListBytes, or a
// NUL character in its text (decompressed, for a compressed list).
std::string_view AddListFile(TextFile& list, Selection& selection) {
  LineText name;
  std::uint64_t bytes = 0;
  bool after_cr = false;
  while (!list.AtEndOfText()) {
    const char c = list.ReadChar();
    if (++bytes > kMaxListBytes) return "it is larger than 16 MiB";
    if (c == '\0') return "it holds a NUL character";
    const bool lf_of_cr_lf = after_cr && c == '\n';
    after_cr = c == '\r';
    if (lf_of_cr_lf) continue;
    if (c == '\r' || c == '\n') {
      selection.Add(name);
      name.clear();
    } else if (name.size() < kMaxLine) {
      name.push_back(c);
    }
  }
  selection.Add(name);
  return {};
}

// The names of --only: the comma-separated list, or the lines of the file after "@".
// False after a message when the file cannot be opened or is refused (AddListFile), or
// the list names nothing.
bool LoadSelection(std::string_view only, Selection& selection, Console& console) {
  if (only.starts_with('@')) {
    const std::string path(only.substr(1));
    TextFile list;
    // A list as PowerShell's ">" writes it, in UTF-16, is read as its text.
    if (!list.Open(path, TextFile::Utf16::kDecoded)) {
      console.Warn(MessageLine(path, "can not open the list of names", list.open_failure()));
      return false;
    }
    if (const std::string_view refused = AddListFile(list, selection); !refused.empty()) {
      console.Warn(MessageLine(path, "can not use the list of names", refused));
      return false;
    }
  } else {
    selection.AddList(only);
  }
  if (selection.empty()) {
    console.Warn(MessageLine("--only", "names no object"));
    return false;
  }
  return true;
}

// Looks every input up before the first ELM file is written, so that one that cannot be
// read is told on standard error at once, not after the inputs before it; standard input
// and FIFOs are opened only when their turn comes.
// Returns: for each input, whether it was told to be unreadable.
std::vector<bool> LookUpInputs(const std::vector<std::string>& inputs, Console& console) {
  std::vector<bool> refused;
  for (const std::string& input : inputs) {
    const platform::Result<> found =
        input == "-" ? platform::Result<>::Ok() : platform::InputFile::LookUp(input);
    if (!found.ok()) console.Warn(MessageLine(input, "can not open", found.reason));
    refused.push_back(!found.ok());
  }
  return refused;
}

// Converts every input in turn into the one output directory.
int Convert(const CommandLine& line, Console& console) {
  Selection selection;
  if (line.only && !LoadSelection(*line.only, selection, console)) return kExitFailure;
  console.UseStatusLine(line.quiet);
  // Quiet, standard output carries only the dialogue and the ELM lines without a file.
  if (!line.quiet) {
    console.WriteLine();
    console.WriteLine();
  }
  ElmDirectoryOptions options;
  options.path = line.output.value_or("");
  options.sync = line.sync;
  options.prune = line.prune;
  options.dry_run = line.dry_run;
  std::unique_ptr<ElmDirectory> directory = ElmDirectory::Open(options, console);
  if (!directory) return kExitFailure;
  const std::vector<bool> refused = LookUpInputs(line.inputs, console);

  ReaderContext context{console, *directory};
  context.selection = line.only ? &selection : nullptr;
  context.quiet = line.quiet;
  context.unpacked_names = line.unpacked_names;
  bool failed = false;
  for (std::size_t k = 0; k < line.inputs.size(); ++k) {
    context.input_refusal_said = refused[k];
    ReaderTally tally;
    const std::optional<EndReach> ended = ConvertInput(line.inputs[k], line, context, tally);
    if (ended || tally.failed()) failed = true;
    // The names of --only are not looked for in what is left unread.
    if (ended == EndReach::kRunEnds) return kExitFailure;
  }
  if (!directory->Finish()) failed = true;
  for (const std::string& name : selection.Unmatched()) {
    console.Warn(MessageLine("--only", "no object matched the name \"" + name + "\""));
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
      // Standard output keeps the earlier bytes; the pointer to this version's options
      // goes where no script reads it.
      console.Warn("kelvane: kelvane --help lists the options of this version");
      return kExitOk;
    case CommandLine::Action::kUsage:
      PrintUsage(console);
      return kExitOk;
    case CommandLine::Action::kVersion:
      PrintVersion(console);
      return kExitOk;
    case CommandLine::Action::kRefused:
      console.Warn(line.refusal);
      return kExitUsage;
    case CommandLine::Action::kConvert:
      break;
  }
  return Convert(line, console);
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, Console& console) {
  try {
    const int status = Run(ParseCommandLine(args), console);
    console.ClearStatus();
    console.Flush();
    console.ActOnStop();  // a request that came during the last write
    return status;
  } catch (const ConversionEnd& end) {
    // Standard output holds nothing here: an end comes either before the first output
    // (the list of --only) or from a write of it that failed, which empties it; so this
    // report cannot fail in turn.
    if (!end.report().empty()) console.Warn(end.report());
    return kExitFailure;
  } catch (const RunStopped&) {
    if (console.EndAtStop() == platform::Stop::kTerminate) platform::EndByTerminationSignal();
    return kExitBreak;
  }
}

}  // namespace kelvane
