#pragma once
// What every reader tells the user about the element sets it meets, and the tally of them
// that it returns: the progress line, the warning for a set that is skipped, and the ELM
// file written with its failure reported.

#include <string_view>

#include "readers/reader_context.h"
#include "readers/reader_result.h"
#include "text/platform.h"

namespace kelvane {

class Console;
struct OrbitType;

class ReaderRun {
 public:
  explicit ReaderRun(const ReaderContext& context)
      : console_(context.console), output_(context.output), case_ledger_(context.case_ledger) {}

  Console& console() { return console_; }

  // The open input, which no ELM file may overwrite.
  void SetInput(const platform::FileId* input) { input_ = input; }
  const ReaderResult& result() const { return result_; }

  // The progress line " Reading data for <Name>... ".
  void Reading(std::string_view Name);

  // Warns on standard error that a set is not written, and counts it:
  // " Skipped <designation>: <why>; no ELM line written". unnamed stands for an empty
  // designation ("the line without designation").
  void Skipped(std::string_view designation, std::string_view unnamed, std::string_view why);

  // Writes the ELM file FileName of Elements (OrbitType::Write) and counts it. A file that
  // cannot be created is reported, " Can not create ELM file <FileName>: <reason>", and
  // the run goes on, unless the failure is one of the directory, which would refuse
  // every later file too; one that cannot be written is reported, " Can not write ELM
  // file <FileName>: <reason>", and the run must end at once.
  // Returns: false when the run must end.
  bool Write(OrbitType& Elements, std::string_view FileName);

 private:
  // Records FileName in the case ledger; warns, and counts, when it has replaced the file
  // of an earlier object whose name differs in letter case only.
  void NoteName(std::string_view FileName);

  // " Can not <what> ELM file <FileName>: <reason>", counted.
  void FileFailed(std::string_view what, std::string_view FileName, std::string_view reason);

  Console& console_;
  platform::OutputDirectory& output_;
  CaseLedger* case_ledger_;
  const platform::FileId* input_ = nullptr;
  ReaderResult result_;
};

}  // namespace kelvane
