#pragma once
// What every reader tells the user about its input and the element sets it meets, and
// the tally of them that it returns: the input opened, the selection asked, the progress
// line, the status line, the warning for a set that is skipped, and the ELM file written
// with its failure reported.

#include <chrono>
#include <string>
#include <string_view>

#include "platform/output_directory.h"
#include "readers/reader_context.h"
#include "readers/reader_result.h"

namespace kelvane {

class Console;
class TextFile;
struct ObjectIds;
struct OrbitType;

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
  // "<input>: <objects> objects, <share>% read, <time> left".
  std::string StatusText(Clock::time_point now) const;

  Console& console_;
  platform::OutputDirectory& output_;
  CaseLedger* case_ledger_;
  Selection* selection_;
  bool quiet_;
  const platform::FileId* input_ = nullptr;
  ReaderResult own_result_;
  ReaderResult& result_;  // the context's tally, or own_result_
  const TextFile* file_ = nullptr;
  std::string input_name_;
  Clock::time_point start_;
  Clock::time_point last_status_;
};

}  // namespace kelvane
