/*
 * Deletes from an output directory the ELM files of minor planets that the run did not write. A
 * DirectoryListing reads the file names on its own thread, as sorted 64-bit keys, while its
 * creator goes on working. Prune waits for that list, takes away the written names, and opens each
 * file left over to see whether its content belongs to its name. Deletion starts only after all
 * candidates are counted and do not outnumber the input's element sets.
 */
#include "readers/prune.h"

#include <algorithm>
#include <array>
#include <new>
#include <string>
#include <vector>

#include "elements/elm_line.h"
#include "platform/output_directory.h"
#include "platform/process.h"
#include "readers/designation_text.h"
#include "readers/written_names.h"
#include "text/ascii.h"
#include "text/console.h"
#include "text/message_line.h"

namespace kelvane {

namespace {

// Whether the file name holds the ELM line of an object that name designates.
bool IsMinorPlanetElmFile(platform::OutputDirectory& output, std::string_view name) {
  platform::Result<std::unique_ptr<platform::OutputFile>> file = output.OpenForReading(name);
  if (!file.ok()) return false;
  const platform::Result<platform::OutputFile::Info> info = file.value->Examine();
  if (!info.ok() || !info.value.regular || info.value.size > kMaxElmLine) return false;
  std::array<char, kMaxElmLine + 1> bytes;
  const platform::Result<std::size_t> read = file.value->ReadStart(bytes.data(), bytes.size());
  if (!read.ok()) return false;
  const std::optional<std::string_view> packed =
      MinorPlanetOfElmFile(std::string_view(bytes.data(), read.value));
  if (!packed) return false;
  // The file may be named by the packed or the unpacked designation; a file whose content names
  // another object is kept.
  if (name == *packed) return true;
  const std::optional<ShortString<10>> unpacked = UnpackedDesignation(*packed);
  return unpacked && name == unpacked->view();
}

}  // namespace

std::optional<std::string_view> MinorPlanetOfElmFile(std::string_view content) {
  // The length check keeps the flag column within content after the two line-end characters are
  // cut off.
  if (content.size() <= kElmFlagColumn + 2 || !content.ends_with("\r\n")) return std::nullopt;
  content.remove_suffix(2);
  // A CR or LF still left means more than one line, which is not taken for an ELM file.
  if (content.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
  if (content[kElmFlagColumn - 1] != '0') return std::nullopt;
  std::string_view designation = content.substr(kElmNameWidth, kElmShortNameWidth);
  // For an all-blank field find_first_not_of gives npos; min turns that into the field's size, so
  // the view becomes empty instead of being cut past its end.
  designation.remove_prefix(std::min(designation.find_first_not_of(' '), designation.size()));
  if (designation.empty()) return std::nullopt;
  for (char c : designation) {
    if (!IsLetterOrDigit(c) && c != '~') return std::nullopt;
  }
  return designation;
}

// The thread starts here and uses stop_ and listed_, so both must be constructed before thread_,
// and output must outlive the thread.
DirectoryListing::DirectoryListing(const platform::OutputDirectory& output)
    : thread_([this, &output] {
        platform::LeaveStopSignalsToMainThread();
        // An exception leaving the thread's function would end the program, so running out of
        // memory becomes a failed listing.
        try {
          std::vector<std::uint64_t> keys;
          const platform::Result<> listed = output.ForEachRegularFile([&](std::string_view name) {
            // A name without a key is left out here and so can never be pruned.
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
  // Relaxed order is enough, as the flag guards no other data; the result is handed over by the
  // join.
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

// Joining first makes listed_ complete and visible to the caller; it is moved out, so a listing is
// taken once.
platform::Result<std::vector<std::uint64_t>> DirectoryListing::Take() {
  if (thread_.joinable()) thread_.join();
  return std::move(listed_);
}

PruneOutcome Prune(platform::OutputDirectory& output, DirectoryListing& listing,
                   WrittenNames& written, int sets, std::string_view output_name, bool dry_run,
                   bool verbose, Console& console) {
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
    if (!IsMinorPlanetElmFile(output, name)) continue;
    // With sets 3 and five such files, found reaches 5 for the warning, stale keeps three names,
    // and nothing is removed.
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
      console.Note(MessageLine(FileInDirectory(output_name, name), "would be pruned"));
      // A dry run counts the files it would remove.
      ++outcome.pruned;
      continue;
    }
    const platform::Result<> removed = output.Remove(name);
    if (!removed.ok()) {
      console.Warn(MessageLine(FileInDirectory(output_name, name), "can not prune",
                               removed.reason));
      // One failed removal marks the outcome, and the remaining files are still tried.
      outcome.failed = true;
      continue;
    }
    if (verbose) console.Note(MessageLine(FileInDirectory(output_name, name), "pruned"));
    ++outcome.pruned;
  }
  return outcome;
}

}  // namespace kelvane
