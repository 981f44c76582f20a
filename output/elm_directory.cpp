#include "output/elm_directory.h"

#include <chrono>

#include "output/case_ledger.h"
#include "output/elm_file.h"
#include "output/own_files.h"
#include "output/prune.h"
#include "output/written_names.h"
#include "text/console.h"
#include "text/message_line.h"

namespace kelvane {

namespace {

// One write in this many that reads its old file is timed (WriteElmFile).
constexpr int kTimedWrite = 4;

using Opened = platform::Result<std::unique_ptr<platform::OutputDirectory>>;

// The one message of a directory that cannot be opened or locked.
std::string OpenFailure(std::string_view path, const Opened& opened) {
  const std::string where = DirectoryName(path);
  if (opened.refusal == platform::Refusal::kLocked) {
    std::string holder;  // " (process 1234 on host orion)"
    if (!opened.reason.empty()) holder.append(" (").append(opened.reason).append(")");
    return MessageLine(where, "nothing written",
                       "another run of Kelvane" + holder + " is writing into it");
  }
  if (opened.scope == platform::Scope::kName) {
    return MessageLine(where, "nothing written",
                       "its lock file " + std::string(kOwnFiles.lock) +
                           " can not be taken: " + opened.reason);
  }
  return MessageLine(where, "can not open the output directory", opened.reason);
}

}  // namespace

std::unique_ptr<ElmDirectory> ElmDirectory::Open(const ElmDirectoryOptions& options,
                                                 Console& console) {
  Opened opened = options.dry_run
                      ? platform::OutputDirectory::OpenToRead(options.path, kDirectoryNames)
                      : platform::OutputDirectory::Open(options.path, kDirectoryNames);
  if (!opened.ok()) {
    console.Warn(OpenFailure(options.path, opened));
    return nullptr;
  }
  return std::unique_ptr<ElmDirectory>(
      new ElmDirectory(options, console, std::move(opened.value)));
}

ElmDirectory::ElmDirectory(const ElmDirectoryOptions& options, Console& console,
                           std::unique_ptr<platform::OutputDirectory> output)
    : options_(options), console_(console), output_(std::move(output)), read_ahead_(*output_) {
  output_->SetSyncing(options.sync && !options.dry_run);
  // A dry run makes no probe: it asks the system, as a run into a read-only directory does.
  const platform::LetterCase letter_case =
      options.letter_case ? *options.letter_case
      : options.dry_run   ? output_->SystemLetterCase()
                          : output_->LetterCaseOfNames();
  if (letter_case != platform::LetterCase::kCounts) {
    case_ledger_ = std::make_unique<CaseLedger>();
    case_unsure_ = letter_case == platform::LetterCase::kUnknown;
  }
  if (options.prune) {
    written_names_ = std::make_unique<WrittenNames>();
    listing_ = std::make_unique<DirectoryListing>(*output_);
  }
  if (options.sync && !options.dry_run) group_ = std::make_unique<StagedGroup>();
  if (options.read_ahead.value_or(false)) read_ahead_.ReadFromTheDisk();
}

ElmDirectory::~ElmDirectory() {
  // A run that ends early (a stop request, a failure) still puts its group in place; what
  // fails then goes untold, as the run has ended.
  if (group_) group_->Complete(*output_);
}

void ElmDirectory::BeginInput(const platform::FileId* input) {
  input_ = input;
  // An input that ended early leaves names asked and not passed.
  read_ahead_.PassAll();
  if (!options_.dry_run) RemoveStagingFiles(*output_);
}

void ElmDirectory::ReadAhead(std::string_view name) { read_ahead_.Ask(name); }

void ElmDirectory::NextSet() { read_ahead_.Next(); }

WriteResult ElmDirectory::WriteElmFile(std::string_view name, std::string_view line) {
  ElmLook look = read_ahead_.Take(name);
  // A name staged earlier still holds its old file: what was read of it is no longer
  // what the run leaves there.
  if (group_ && group_->Holds(name)) {
    CompleteGroup();
    look = {};
  }
  if (case_ledger_) last_line_.assign(line);
  // Every kTimedWrite-th write that reads the old file itself is timed: that tells soon
  // enough whether reads wait for the disk, and costs the others no clock.
  const bool timed = look.found == ElmLook::Found::kNotRead && ++untimed_ >= kTimedWrite;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = timed ? Clock::now() : Clock::time_point();
  const WriteResult written =
      kelvane::WriteElmFile(*output_, name, line, input_, look, group_.get(),
                            options_.dry_run ? ElmWrite::kPreview : ElmWrite::kWrite);
  // Only a write that read an old file tells how long a read takes; creating a new one
  // is no read (a fresh run reads nothing ahead).
  const bool read_old = written.status == WriteResult::Status::kChanged ||
                        written.status == WriteResult::Status::kUnchanged;
  if (timed && read_old) {
    untimed_ = 0;
    read_ahead_.Looked(Clock::now() - start);
  }
  if (group_ && group_->Full()) CompleteGroup();
  return written;
}

void ElmDirectory::CompleteGroup() {
  std::vector<StagedFailure> failed = group_->Complete(*output_);
  for (StagedFailure& f : failed) late_failures_.push_back(std::move(f));
}

std::vector<StagedFailure> ElmDirectory::LateFailures() { return std::move(late_failures_); }

void ElmDirectory::EndInput() {
  if (group_) CompleteGroup();
}

void ElmDirectory::KeepName(std::string_view name, bool written) {
  if (written_names_) written_names_->Add(name, written);
}

bool ElmDirectory::HoldsLine(std::string_view name, std::string_view line) {
  platform::Result<std::unique_ptr<platform::OutputFile>> file = output_->OpenForReading(name);
  if (!file.ok()) return false;
  std::string content(line.size() + 1, '\0');
  const platform::Result<std::size_t> read = file.value->ReadStart(content.data(), content.size());
  return read.ok() && std::string_view(content.data(), read.value) == line;
}

std::optional<std::string> ElmDirectory::Replaced(std::string_view name) {
  // Only database names can meet this way: the block and comet readers' names keep
  // capitals, digits and "-" only (MakeFileName, UnpackedCometFileName).
  if (!case_ledger_ || name.empty()) return std::nullopt;
  std::optional<std::string> lost = case_ledger_->Record(name);
  if (!lost) return lost;
  if (options_.dry_run) return case_unsure_ ? std::nullopt : lost;
  // The line of a --sync group reaches its name when the group is completed.
  if (group_ && group_->Holds(name)) CompleteGroup();
  if (!HoldsLine(*lost, last_line_)) lost.reset();
  return lost;
}

PruneOutcome ElmDirectory::Prune() {
  PruneRules rules;
  rules.unpacked_names = options_.unpacked_names;
  rules.max_prune = options_.max_prune;
  rules.dry_run = options_.dry_run;
  rules.verbose = options_.verbose;
  rules.chosen = options_.chosen;
  rules.output_name = options_.path;
  return kelvane::Prune(*output_, *listing_, *written_names_, rules, console_);
}

bool ElmDirectory::Finish() {
  if (!options_.sync || options_.dry_run) return true;
  CompleteGroup();
  const platform::Result<> synced = output_->Sync();
  if (synced.ok()) return true;
  console_.Warn(MessageLine(DirectoryName(options_.path),
                            "can not flush the ELM files to the disk", synced.reason));
  return false;
}

}  // namespace kelvane
