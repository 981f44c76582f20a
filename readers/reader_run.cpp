#include "readers/reader_run.h"

#include <optional>
#include <string>

#include "elements/ephem_calc.h"
#include "readers/case_ledger.h"
#include "text/console.h"
#include "text/short_string.h"

namespace kelvane {

void ReaderRun::Reading(std::string_view Name) {
  ShortString<64> progress(" Reading data for ");
  progress.append(Name);
  progress.append("... ");
  console_.WriteLine(progress);
}

void ReaderRun::Skipped(std::string_view designation, std::string_view unnamed,
                        std::string_view why) {
  std::string message(" Skipped ");
  message.append(designation.empty() ? unnamed : designation).append(": ").append(why);
  console_.Warn(message.append("; no ELM line written"));
  ++result_.sets_skipped;
}

bool ReaderRun::Write(OrbitType& Elements, std::string_view FileName) {
  const WriteResult written = Elements.Write(FileName, {output_, input_, console_});
  switch (written.status) {
    case WriteResult::Status::kUnchanged:
      ++result_.files_unchanged;
      [[fallthrough]];
    case WriteResult::Status::kWritten:
      ++result_.sets_written;
      NoteName(FileName);
      return true;
    case WriteResult::Status::kCannotCreate:
      if (written.scope == platform::Scope::kDirectory) {
        FileFailed("create", FileName,
                   written.reason + "; the directory takes no ELM file, the run stops");
        return false;
      }
      FileFailed("create", FileName, written.reason);
      return true;
    case WriteResult::Status::kCannotWrite:
      FileFailed("write", FileName, written.reason);
      return false;
  }
  return false;
}

void ReaderRun::NoteName(std::string_view FileName) {
  // Only database names can meet this way: the block and comet readers name their files
  // by MakeFileName, which keeps capitals and digits only.
  if (case_ledger_ == nullptr || FileName.empty()) return;
  if (std::optional<std::string> lost = case_ledger_->Record(FileName)) {
    std::string message(" Lost ");
    message.append(*lost).append(": its ELM file ").append(*lost).append(" now holds ");
    console_.Warn(message.append(FileName).append(", as the directory ignores letter case"));
    ++result_.files_lost;
  }
}

void ReaderRun::FileFailed(std::string_view what, std::string_view FileName,
                           std::string_view reason) {
  std::string message(" Can not ");
  message.append(what).append(" ELM file ").append(FileName).append(": ").append(reason);
  console_.Warn(message);
  ++result_.files_failed;
}

}  // namespace kelvane
