#include "output/staged_group.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <system_error>
#include <thread>
#include <memory>
#include <optional>

#include "output/own_files.h"
#include "text/ascii.h"

namespace kelvane {
namespace {

using platform::OutputDirectory;
using platform::Result;
using Status = WriteResult::Status;

std::string Folded(std::string_view name) {
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), ToUpper);
  return folded;
}

using Scope = WriteResult::Scope;

template <typename Value>
WriteResult Failure(Status status, const Result<Value>& failed) {
  return {status, failed.scope == platform::Scope::kDirectory ? Scope::kDirectory : Scope::kName,
          failed.reason};
}

}  // namespace

std::string StagingName(std::size_t k) {
  std::string name(kOwnFiles.staging);
  if (k > 0) name.append(".").append(std::to_string(k));
  return name;
}

WriteResult WriteStagingFile(OutputDirectory& dir, std::string_view staging,
                             std::string_view line, std::optional<platform::FileAccess> access,
                             bool flush) {
  auto file = dir.CreateNew(staging);
  if (!file.ok()) {
    dir.Remove(staging);  // left by a killed run
    file = dir.CreateNew(staging);
  }
  if (!file.ok()) {
    WriteResult failed = Failure(Status::kCannotCreate, file);
    if (failed.scope == Scope::kName) {
      failed.scope = Scope::kDirectory;
      failed.reason = std::string(staging) + ": " + failed.reason;
    }
    return failed;
  }
  Result<> written = file.value->WriteStart(line.data(), line.size());
  if (written.ok() && access) written = file.value->SetAccess(*access);
  if (written.ok() && flush) written = file.value->Flush();
  if (written.ok()) written = file.value->Close();
  file.value.reset();
  if (!written.ok()) {
    dir.Remove(staging);
    return Failure(Status::kCannotWrite, written);
  }
  return {Status::kCreated, Scope::kName, {}};
}

bool RenamesWithin(OutputDirectory& dir, std::string_view staging, std::string_view reason) {
  const Result<> moved = dir.Replace(staging, kOwnFiles.staging_moved);
  dir.Remove(kOwnFiles.staging_moved);
  return moved.ok() || moved.reason != reason;
}

bool StagedGroup::Holds(std::string_view name) const {
  return !staged_.empty() && folded_.count(Folded(name)) > 0;
}

WriteResult StagedGroup::Stage(OutputDirectory& dir, std::string_view name,
                               std::string_view line, std::optional<platform::FileAccess> access,
                               Status done, const std::optional<platform::FileState>& checked) {
  WriteResult staged = WriteStagingFile(dir, StagingName(staged_.size()), line, access,
                                        !OutputDirectory::FlushesFilesTogether());
  if (staged.failed()) return staged;
  staged_.push_back({std::string(name), done, checked});
  folded_.insert(Folded(name));
  staged.status = done;
  return staged;
}

std::vector<StagedFailure> StagedGroup::Complete(OutputDirectory& dir) {
  const Result<> flushed = dir.FlushFiles();
  std::vector<Result<>> placed(staged_.size(), flushed);
  if (flushed.ok()) {
    // Taken from the last staged down, several at a time (RenamesInFlight).
    std::atomic<std::ptrdiff_t> next(static_cast<std::ptrdiff_t>(staged_.size()));
    const auto rename = [&] {
      for (std::ptrdiff_t k; (k = next.fetch_sub(1) - 1) >= 0;) {
        const auto at = static_cast<std::size_t>(k);
        placed[at] = dir.ReplaceChecked(StagingName(at), staged_[at].name, staged_[at].checked);
      }
    };
    std::vector<std::thread> threads;
    if (OutputDirectory::ConcurrentCallsPay()) {
      try {
        while (threads.size() + 1 < kRenamesInFlight) threads.emplace_back(rename);
      } catch (const std::system_error&) {
        // Fewer threads: this one renames the rest.
      }
    }
    rename();
    for (std::thread& thread : threads) thread.join();
  }
  std::vector<StagedFailure> failed;
  std::optional<bool> takes_renames;  // asked at the first rename refused for its name
  for (std::size_t k = 0; k < staged_.size(); ++k) {
    if (placed[k].ok()) continue;
    WriteResult result = Failure(Status::kCannotWrite, placed[k]);
    if (!flushed.ok()) {
      result.scope = Scope::kDirectory;
    } else if (result.scope == Scope::kName) {
      if (!takes_renames) takes_renames = RenamesWithin(dir, StagingName(k), placed[k].reason);
      if (!*takes_renames) {
        // Every later rename would fail alike: said once, and the run stops.
        result.scope = Scope::kDirectory;
        result.reason += kTakesNoRename;
      }
    }
    dir.Remove(StagingName(k));
    failed.push_back({std::move(staged_[k].name), staged_[k].done, std::move(result)});
  }
  staged_.clear();
  folded_.clear();
  return failed;
}

void RemoveStagingFiles(OutputDirectory& dir) {
  dir.Remove(kOwnFiles.staging_moved);
  std::size_t absent = 0;  // in a row
  for (std::size_t k = 0; k < kStagedGroupFiles && absent < kRenamesInFlight; ++k) {
    absent = dir.Remove(StagingName(k)).ok() ? 0 : absent + 1;
  }
}

}  // namespace kelvane
