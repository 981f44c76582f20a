#pragma once
// One reader run: what the program entry hands every reader, the tally the run keeps,
// and what every reader tells the user about its input and the element sets it meets
// (the input opened, the selection asked, the progress and status lines, the warning for
// a set that is skipped, the ELM file written with its failure reported, the reports that
// end the run), with the run of a one-line file.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "readers/line_shape.h"
#include "text/platform.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

class CaseLedger;
class Console;
class Selection;
struct ObjectIds;
struct OrbitType;
struct ReaderResult;

struct ReaderContext {
  Console& console;                    // progress, questions and messages
  platform::OutputDirectory& output;   // where the ELM files go, locked for the run
  CaseLedger* case_ledger = nullptr;   // the run's file names, when the directory ignores
                                       // letter case; null when it respects it
  Selection* selection = nullptr;      // the objects to convert; null: every one
  bool quiet = false;                  // no progress lines on standard output
  // The block reader was chosen by the input's name, not asked for: it first looks
  // whether the input has the lines of another reader's format.
  bool chosen_by_name = false;
  // Where the run's tally is kept as it grows, so that the caller has it also when the
  // run ends by an exception; null: only the reader's return value tells it.
  ReaderResult* tally = nullptr;
};

// What one reader run came to, handed back to the program entry.
struct ReaderResult {
  int sets_written = 0;     // element sets whose ELM line was written (to a file or the console)
  int files_unchanged = 0;  // of them: ELM files that held the line already, left untouched
  int sets_skipped = 0;  // element sets without a usable orbit: no ELM line
  int files_failed = 0;  // ELM files that could not be created or written
  int files_lost = 0;    // ELM files replaced by another object's, whose name differs in
                         // letter case only, in a directory that ignores letter case
  // The run ended at a failure that every later file would meet too: an ELM file that
  // could not be written, a directory that takes no file. No further input is read.
  bool run_ended = false;

  // True when an element set met was not written: the exit status is then 1.
  bool failed() const { return sets_skipped > 0 || files_failed > 0 || files_lost > 0; }
};

// An input that is not converted at all (it cannot be opened, or it is of another
// format), after its message: the program goes on with its next input.
struct InputNotRead {};

// An input given to the block reader by its name whose first lines have the shape of
// another format's lines: nothing has been asked or written. The caller says so.
struct InputOfOtherFormat {
  LineShape shape;
};

// The decoding-error report: two empty lines, "Error while decoding <Element> for <Name>",
// one empty line; then the program ends with status 1. ELM files already written stay.
[[noreturn]] void Error(std::string_view Name, std::string_view Element, Console& console);

// The message for an input that cannot be opened, "Can not open input file <InFile>" and
// an empty line, on standard output; then InputNotRead is thrown.
[[noreturn]] void CannotOpenInput(std::string_view InFile, Console& console);

class ReaderRun {
 public:
  explicit ReaderRun(const ReaderContext& context);

  Console& console() { return console_; }
  const ReaderResult& result() const { return result_; }

  // Opens InFile (the name "-": standard input) into file, as the run's input: no ELM
  // file may overwrite it, and the status line tells how much of it is read. One that
  // cannot be opened ends the run through CannotOpenInput.
  void Open(TextFile& file, std::string_view InFile);

  // Whether the element set of ids is to be converted: always, without a selection.
  bool Selected(const ObjectIds& ids);

  // Called for every line or block read: redraws the status line, when the console
  // shows one, at most every tenth of a second.
  void Tick();

  // The progress line " Reading data for <Name>... "; none when quiet.
  void Reading(std::string_view Name);
  // The block reader's line " Creating <FileName>..."; none when quiet.
  void Creating(std::string_view FileName);

  // Warns on standard error that a set is not written, and counts it:
  // " Skipped <designation>: <why>; no ELM line written". unnamed stands for an empty
  // designation ("the line without designation").
  void Skipped(std::string_view designation, std::string_view unnamed, std::string_view why);

  // Writes the ELM file FileName of Elements (OrbitType::Write) and counts it. A file that
  // cannot be created is reported, " Can not create ELM file <FileName>: <reason>", and
  // the run goes on, unless the failure is one of the directory, which would refuse
  // every later file too; one that cannot be written is reported, " Can not write ELM
  // file <FileName>: <reason>", and the run must end at once.
  // Returns: false when the run must end; the result then says run_ended.
  bool Write(OrbitType& Elements, std::string_view FileName);

 private:
  // Records FileName in the case ledger; warns, and counts, when it has replaced the file
  // of an earlier object whose name differs in letter case only.
  void NoteName(std::string_view FileName);
  using Clock = std::chrono::steady_clock;

  // " Can not <what> ELM file <FileName>: <reason>", counted.
  void FileFailed(std::string_view what, std::string_view FileName, std::string_view reason);

  Console& console_;
  platform::OutputDirectory& output_;
  CaseLedger* case_ledger_;
  Selection* selection_;
  bool quiet_;
  const platform::FileId* input_ = nullptr;
  ReaderResult own_result_;
  ReaderResult& result_;  // the context's tally, or own_result_
  const TextFile* file_ = nullptr;
  std::string input_name_;  // as typed
  Clock::time_point start_;
  Clock::time_point last_status_;
};

// The run of a one-line file, where every orbit stands on a line of its own (the orbit
// database, the comet file): reads InFile (plain or gzip-compressed; "-" standard input)
// line by line by the database line rule and hands every line of at least
// shortest_orbit_line characters to a LineConverter of the run, in order; shorter lines
// (headings, separators, empty lines) are passed over without a message. Returns the
// run's tally.
//
// Given: LineConverter(ReaderRun&), with bool Convert(const LineText& Line) returning
//   false when the run must end at once.
// Notes: 1. An input that cannot be opened is reported (CannotOpenInput); a read failure
//           throws InputError.
template <typename LineConverter>
ReaderResult ReadOrbitLines(std::string_view InFile, std::size_t shortest_orbit_line,
                            const ReaderContext& context) {
  ReaderRun run(context);
  LineConverter converter(run);
  TextFile file;
  run.Open(file, InFile);
  LineText Line;
  while (!file.AtEndOfText()) {
    file.ReadRecordLine(Line);
    run.Tick();
    if (Line.size() >= shortest_orbit_line && !converter.Convert(Line)) break;
  }
  return run.result();
}

}  // namespace kelvane
