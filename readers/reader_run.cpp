#include "readers/reader_run.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "elements/elm_file.h"
#include "elements/ephem_calc.h"
#include "readers/case_ledger.h"
#include "readers/error.h"
#include "readers/selection.h"
#include "text/console.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

namespace {

// The name of standard input as an input.
constexpr std::string_view kStandardInput = "-";

// How often the status line is drawn at most.
constexpr std::chrono::milliseconds kStatusInterval(100);

// The most characters of the input's name in the status line; a longer one keeps its end.
constexpr std::size_t kStatusNameWidth = 32;

std::string Duration(long long seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  std::string s = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + " min " + (s.size() < 2 ? "0" : "") + s + " s";
}

}  // namespace

ReaderRun::ReaderRun(const ReaderContext& context)
    : console_(context.console),
      output_(context.output),
      case_ledger_(context.case_ledger),
      selection_(context.selection),
      quiet_(context.quiet),
      result_(context.tally != nullptr ? *context.tally : own_result_),
      start_(Clock::now()),
      last_status_(start_) {
  // A staging file that a killed run left behind goes before the input's first ELM file.
  // Here rather than in the ELM writer, which keeps nothing from one file to the next; once
  // an input, it costs one system call.
  RemoveStagingFile(output_);
}

void ReaderRun::Open(TextFile& file, std::string_view InFile) {
  const bool opened = InFile == kStandardInput ? file.OpenStandardInput() : file.Open(InFile);
  if (!opened) CannotOpenInput(InFile, console_);
  input_ = file.id();
  file_ = &file;
  input_name_ = InFile == kStandardInput ? std::string("standard input") : std::string(InFile);
  if (input_name_.size() > kStatusNameWidth) {
    input_name_ = "..." + input_name_.substr(input_name_.size() - (kStatusNameWidth - 3));
  }
}

bool ReaderRun::Selected(const ObjectIds& ids) {
  return selection_ == nullptr || selection_->Selects(ids);
}

void ReaderRun::Tick() {
  if (!console_.StatusLineUsed()) return;
  const Clock::time_point now = Clock::now();
  if (now - last_status_ < kStatusInterval) return;
  last_status_ = now;
  console_.ShowStatus(StatusText(now));
}

std::string ReaderRun::StatusText(Clock::time_point now) const {
  const int objects = result_.sets_written + result_.sets_skipped + result_.files_failed;
  std::string text = " " + input_name_ + ": " + std::to_string(objects) +
                     (objects == 1 ? " object" : " objects");
  const long long elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(now - start_).count();
  const std::uint64_t size = file_ != nullptr ? file_->FileSize() : 0;
  if (size == 0) return text + ", " + Duration(elapsed / 1000);
  const double share =
      std::min(1.0, static_cast<double>(file_->FileBytesRead()) / static_cast<double>(size));
  text += ", " + std::to_string(static_cast<int>(share * 100)) + "% read";
  if (share > 0 && elapsed >= 1000) {
    const double left = static_cast<double>(elapsed) / 1000 * (1 - share) / share;
    text += ", " + Duration(static_cast<long long>(left + 0.5)) + " left";
  }
  return text;
}

void ReaderRun::Reading(std::string_view Name) {
  if (quiet_) return;
  ShortString<64> progress(" Reading data for ");
  progress.append(Name);
  progress.append("... ");
  console_.WriteLine(progress);
}

void ReaderRun::Creating(std::string_view FileName) {
  if (quiet_) return;
  std::string line(" Creating ");
  console_.WriteLine(line.append(FileName).append("..."));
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
        result_.run_ended = true;
        return false;
      }
      FileFailed("create", FileName, written.reason);
      return true;
    case WriteResult::Status::kCannotWrite:
      FileFailed("write", FileName, written.reason);
      result_.run_ended = true;
      return false;
  }
  result_.run_ended = true;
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
