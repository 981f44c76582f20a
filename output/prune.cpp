#include "output/prune.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "elements/elm_line.h"
#include "output/own_files.h"
#include "output/written_names.h"
#include "platform/output_directory.h"
#include "platform/process.h"
#include "text/console.h"
#include "text/message_line.h"

namespace kelvane {

namespace {

// Whether the file name of output may be pruned, by its content (MayPrune).
bool MayPruneFile(platform::OutputDirectory& output, std::string_view name) {
  platform::Result<std::unique_ptr<platform::OutputFile>> file = output.OpenForReading(name);
  if (!file.ok()) return false;
  const platform::Result<platform::OutputFile::Info> info = file.value->Examine();
  if (!info.ok() || !info.value.regular || info.value.size > kMaxElmLine) return false;
  std::array<char, kMaxElmLine + 1> bytes;
  const platform::Result<std::size_t> read = file.value->ReadStart(bytes.data(), bytes.size());
  return read.ok() && MayPrune(name, std::string_view(bytes.data(), read.value));
}

}  // namespace

DirectoryListing::DirectoryListing(const platform::OutputDirectory& output)
    : thread_([this, &output] {
        platform::LeaveStopSignalsToMainThread();
        try {
          std::vector<std::uint64_t> keys;
          const platform::Result<> listed = output.ForEachRegularFile([&](std::string_view name) {
            if (const std::optional<std::uint64_t> key = NameKey(name)) keys.push_back(*key);
            return !stop_.load(std::memory_order_relaxed);
          });
          if (!listed.ok()) {
            listed_ = platform::Result<std::vector<std::uint64_t>>::Failed(listed.reason);
            return;
          }
          std::sort(keys.begin(), keys.end());
          listed_.value = std::move(keys);
        } catch (const std::bad_alloc&) {
          listed_ = platform::Result<std::vector<std::uint64_t>>::Failed("not enough memory");
        }
      }) {}

DirectoryListing::~DirectoryListing() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

platform::Result<std::vector<std::uint64_t>> DirectoryListing::Take() {
  if (thread_.joinable()) thread_.join();
  return std::move(listed_);
}

PruneOutcome Prune(platform::OutputDirectory& output, DirectoryListing& listing,
                   WrittenNames& written, int sets, std::string_view output_name, bool dry_run,
                   Console& console) {
  PruneOutcome outcome;
  const platform::Result<std::vector<std::uint64_t>> listed = listing.Take();
  if (!listed.ok()) {
    console.Warn(MessageLine(DirectoryName(output_name), "nothing pruned",
                             "the directory can not be read: " + listed.reason));
    outcome.failed = true;
    return outcome;
  }
  // Only names the run did not write are read; on a repeat run that is none. The count
  // stops one past sets: beyond that nothing is removed. Keys sort as their names do.
  written.Sort();
  std::vector<std::string> stale;
  int found = 0;
  for (const std::uint64_t key : written.LeftOut(listed.value)) {
    const std::string name = NameOfKey(key);
    if (!MayPruneFile(output, name)) continue;
    ++found;
    if (found <= sets) stale.push_back(name);
  }
  if (found > sets) {
    console.Warn(MessageLine(DirectoryName(output_name), "nothing pruned",
                             std::to_string(found) +
                                 " ELM files of objects not in the input outnumber its " +
                                 std::to_string(sets) +
                                 (sets == 1 ? " element set" : " element sets") +
                                 "; --prune expects the whole database"));
    outcome.failed = true;
    return outcome;
  }
  for (const std::string& name : stale) {
    if (dry_run) {
      console.Warn(MessageLine(FileInDirectory(output_name, name), "would be pruned"));
      ++outcome.pruned;
      continue;
    }
    const platform::Result<> removed = output.Remove(name);
    if (!removed.ok()) {
      console.Warn(MessageLine(FileInDirectory(output_name, name), "can not prune",
                               removed.reason));
      outcome.failed = true;
      continue;
    }
    console.Warn(MessageLine(FileInDirectory(output_name, name), "pruned"));
    ++outcome.pruned;
  }
  return outcome;
}

}  // namespace kelvane
