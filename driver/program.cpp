#include "driver/program.h"

#include <chrono>
#include <cstdint>
#include <new>
#include <optional>
#include <system_error>
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/help.h"
#include "driver/out_of_memory.h"
#include "driver/own_window.h"
#include "driver/usage.h"
#include "output/elm_directory.h"
#include "output/prune.h"
#include "platform/input_file.h"
#include "platform/process.h"
#include "readers/line_shape.h"
#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_choice.h"
#include "readers/reader_run.h"
#include "readers/run_reports.h"
#include "readers/selection.h"
#include "text/console.h"
#include "text/message_line.h"
#include "text/run_end.h"
#include "text/text_file.h"
#include "text/utf16_source.h"

namespace kelvane {

namespace {

// Exit statuses a script can rely on.
constexpr int kExitOk = 0;        // every element set met was written
constexpr int kExitFailure = 1;   // any failure: input, output, decoding, console
constexpr int kExitUsage = 2;     // a wrong command line, refused before anything is done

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
  // An interrupted download reads to its end like a whole file; its objects after the
  // cut are missing, not gone. Its last line tells it: cut inside, it has no line end or
  // not the whole of an orbit line.
  if (!tally.last_line_ended || !IsWholeDatabaseLine(tally.last_line)) {
    console.Warn(MessageLine(InputName(InFile), "nothing pruned",
                             "its last line is not a whole orbit line with its line end, so "
                             "the database may be cut short (an interrupted download)"));
    return false;
  }
  const PruneOutcome outcome = context.directory.Prune();
  tally.files_pruned = outcome.pruned;
  tally.files_moved = outcome.moved;
  return !outcome.failed;
}

// Converts one input into tally and ends it with its summary line, after the report of
// a failure that ended it (and with --prune, what was pruned). A stop request goes on to
// the caller. A prune that failed counts as a failure of the input (kInputFailed).
// Returns: how far that failure reaches; nothing when the input was read to its end.
std::optional<EndReach> ConvertInput(const std::string& InFile, const CommandLine& line,
                                     ReaderContext context, ReaderTally& tally) {
  Console& console = context.console;
  const int warnings_before = console.warnings();
  tally.dry_run = line.dry_run;
  // Asked for (--format), a reader reads whatever it is given; else ChooseReader decides,
  // and an input that fails before it is looked at is what its name says.
  Reader reader = line.format ? *line.format : ReaderByName(InFile);
  const auto start = std::chrono::steady_clock::now();
  std::optional<EndReach> ended;
  try {
    // Opened once: standard input and a FIFO cannot be read twice, so the reader chosen
    // reads on from the bytes looked at.
    TextFile file;
    OpenInput(file, InFile, context);
    if (!line.format) reader = ChooseReader(InFile, file, console);
    // An element block's object is known only after its dialogue: there is nothing to
    // choose by before the questions.
    if (line.where && reader == Reader::kElementBlocks) {
      throw ConversionEnd(EndReach::kInputNotConverted,
                          MessageLine(InputName(InFile),
                                      "--where chooses among database and comet-file lines, "
                                      "not element blocks"));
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
  if (tally.files_shared > 0) {
    // --names unpacked gives the database and the comet file a name for every object.
    const bool renames = reader == Reader::kOrbitDatabase || reader == Reader::kCometFile;
    console.Warn(SharedNameLosses(InFile, tally, renames && !line.unpacked_names));
  }
  if (line.prune) {
    tally.pruning = true;
    if (!PruneAfter(reader, InFile, !ended, context, tally) && !ended) {
      ended = EndReach::kInputFailed;
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  // Quiet, a conversion that went well says nothing: a daily run from cron mails nothing.
  // A dry run's summary is what it was asked for.
  const bool went_well = !ended && !tally.failed() && console.warnings() == warnings_before;
  if (!line.quiet || !went_well || line.dry_run) {
    console.Warn(SummaryLine(InFile, tally, took.count()));
  }
  return ended;
}

// The most bytes of text a list of names for --only holds (16 MiB): the names of every
// numbered minor planet take a few MiB; more is no list (a device, a wrong file).
constexpr std::uint64_t kMaxListBytes = 16u << 20;

// A line of a list file: its name without the blanks and tabs at its ends, unless the
// line holds nothing else or is a comment (its first other character is "#", as in
// crontabs and filter files).
void AddListLine(std::string_view line, Selection& selection) {
  constexpr std::string_view kBlanks = " \t";
  const std::size_t first = line.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || line[first] == '#') return;
  selection.Add(line.substr(first, line.find_last_not_of(kBlanks) + 1 - first));
}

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
      AddListLine(name, selection);
      name.clear();
    } else if (name.size() < kMaxLine) {
      name.push_back(c);
    }
  }
  AddListLine(name, selection);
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
    // Without a mark UTF-16 cannot be told from bytes by its text alone.
    if (IsUnmarkedUtf16(list.Lookahead(kUnmarkedUtf16Bytes))) {
      console.Warn(MessageLine(path, "can not use the list of names",
                               "the text is in UTF-16 without a byte-order mark; save it as "
                               "UTF-8 or ASCII"));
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

// After the inputs: the names of --only that matched a comet and a minor planet, which
// were both converted, and those that matched nothing, with the near forms of objects met.
void ReportSelection(const Selection& selection, Console& console) {
  for (const std::string& name : selection.OfBothKinds()) {
    console.Warn(MessageLine("--only", "the name \"" + name +
                                           "\" matches a comet and a minor planet; both are "
                                           "converted"));
  }
  for (const std::string& name : selection.Unmatched()) {
    const std::vector<std::string> near = selection.NearForms(name);
    std::string hint;
    for (std::size_t k = 0; k < near.size(); ++k) {
      hint.append(k == 0 ? "did you mean " : k + 1 < near.size() ? ", " : " or ");
      hint.append(near[k]);
    }
    if (!hint.empty()) hint.push_back('?');
    console.Warn(MessageLine("--only", "no object matched the name \"" + name + "\"", hint));
  }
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

// Converts every input in turn into the one output directory; opened receives it as given
// once it is open.
// Given: current, set to the index of each input as its turn comes.
int ConvertAll(const CommandLine& line, Console& console, std::size_t& current,
               std::optional<std::string>& opened) {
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
  options.verbose = line.verbose;
  options.max_prune = line.max_prune;
  options.unpacked_names = line.unpacked_names;
  options.chosen = line.where.has_value();
  std::unique_ptr<ElmDirectory> directory = ElmDirectory::Open(options, console);
  if (!directory) return kExitFailure;
  opened = options.path;
  const std::vector<bool> refused = LookUpInputs(line.inputs, console);

  ReaderContext context{console, *directory};
  context.selection = line.only ? &selection : nullptr;
  context.where = line.where ? &*line.where : nullptr;
  context.quiet = line.quiet;
  context.verbose = line.verbose;
  context.unpacked_names = line.unpacked_names;
  bool failed = false;
  for (std::size_t k = 0; k < line.inputs.size(); ++k) {
    current = k;
    SetOutOfMemorySubject(line.inputs[k]);
    context.input_refusal_said = refused[k];
    ReaderTally tally;
    tally.choosing = line.only || line.where;
    const std::optional<EndReach> ended = ConvertInput(line.inputs[k], line, context, tally);
    if (ended || tally.failed()) failed = true;
    // The names of --only are not looked for in what is left unread.
    if (ended == EndReach::kRunEnds) return kExitFailure;
  }
  if (!directory->Finish()) failed = true;
  ReportSelection(selection, console);
  if (!selection.Unmatched().empty()) failed = true;
  return failed ? kExitFailure : kExitOk;
}

// ConvertAll, and a run that runs out of memory (or of threads) ended as any other
// failure: one line that names the input, and the exit status 1. Every ELM file written
// is whole, as each is written in one call; what the run held is freed before the line.
int Convert(const CommandLine& line, Console& console, std::optional<std::string>& opened) {
  std::size_t current = 0;
  std::string_view reason;
  std::string system_reason;
  try {
    return ConvertAll(line, console, current, opened);
  } catch (const std::bad_alloc&) {
    reason = "not enough memory";
  } catch (const std::system_error& error) {
    system_reason = error.code().message();
    reason = system_reason;
  }
  const std::string_view subject =
      current < line.inputs.size() ? std::string_view(line.inputs[current]) : kMemorySubject;
  console.ClearStatus();
  console.Warn(MessageLine(InputName(subject), "the run stops", reason));
  OutOfMemoryTold();
  return kExitFailure;
}

int Run(const CommandLine& line, Console& console, std::optional<std::string>& opened) {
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
  return Convert(line, console, opened);
}

}  // namespace

int RunProgram(const std::vector<std::string>& args, Console& console) {
  try {
    std::optional<std::string> opened;  // the output directory, once a conversion opened it
    const int status = Run(ParseCommandLine(args), console, opened);
    console.ClearStatus();
    console.Flush();
    console.ActOnStop();  // a request that came during the last write
    if (platform::HasConsoleOfItsOwn()) HoldWindowUntilEnter(console, opened);
    return status;
  } catch (const ConversionEnd& end) {
    // Standard output holds nothing here: an end comes either before the first output
    // (the list of --only) or from a write of it that failed, which empties it; so this
    // report cannot fail in turn.
    if (!end.report().empty()) console.Warn(end.report());
    return kExitFailure;
  } catch (const RunStopped&) {
    // Ended by the signal (on Windows by status 255 for Ctrl-C), so that a shell's loop
    // stops too.
    const platform::Stop stop = console.EndAtStop();
    if (stop != platform::Stop::kNone) platform::EndByStop(stop);
    return kExitFailure;
  } catch (const StandardOutputClosed&) {
    platform::EndByClosedPipe();
  }
}

}  // namespace kelvane
