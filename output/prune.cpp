#include "output/prune.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <new>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "elements/designation_text.h"
#include "elements/elm_line.h"
#include "output/own_files.h"
#include "output/written_names.h"
#include "platform/output_directory.h"
#include "platform/process.h"
#include "text/console.h"
#include "text/message_line.h"

namespace kelvane {

namespace {

using Designation = ShortString<12>;  // packed, or unpacked up to 12 characters

// A listed file that may be pruned: its name's key and its state when it was looked at.
struct Looked {
  std::uint64_t key;
  platform::FileState state;
};

// The packed designation of the minor planet whose ELM line the file name holds, when it
// may be pruned (MayPrune), and the state of the file looked at, which its removal must
// still find; none for any other file.
std::optional<Designation> MinorPlanetOfFile(platform::OutputDirectory& output,
                                             std::string_view name, platform::FileState& state) {
  platform::Result<std::unique_ptr<platform::OutputFile>> file = output.OpenForReading(name);
  if (!file.ok()) return std::nullopt;
  const platform::Result<platform::OutputFile::Info> info = file.value->Examine();
  if (!info.ok() || !info.value.regular || info.value.size > kMaxElmLine) return std::nullopt;
  const platform::Result<platform::FileState> looked = file.value->State();
  if (!looked.ok()) return std::nullopt;
  state = looked.value;
  std::array<char, kMaxElmLine + 1> bytes;
  const platform::Result<std::size_t> read = file.value->ReadStart(bytes.data(), bytes.size());
  if (!read.ok()) return std::nullopt;
  const std::string_view content(bytes.data(), read.value);
  if (!MayPrune(name, content)) return std::nullopt;
  return Designation(*MinorPlanetOfElmFile(content));
}

// The share of the objects read that the files to remove may reach without --max-prune:
// a daily edition removes a few hundred of 1.5 million objects, a monthly numbering batch
// renames some thousands (1-2 %); more is a part of the database, or a wrong directory.
constexpr std::uint64_t kDefaultPrunePercent = 5;

// Why nothing is pruned when stale files of objects not in the input would go from a run
// that met objects distinct objects; nothing when they may go.
std::optional<std::string> BoundRefusal(std::size_t stale, std::size_t objects,
                                        std::optional<std::uint64_t> max_prune, bool chosen) {
  const std::string files = std::to_string(stale) +
                            (stale == 1 ? " ELM file of an object" : " ELM files of objects") +
                            (chosen ? " not chosen" : " not in the input");
  const std::string lets_go = "; --max-prune " + std::to_string(stale) + " lets them go";
  if (max_prune) {
    if (stale <= *max_prune) return std::nullopt;
    return files + (stale == 1 ? " is" : " are") + " more than --max-prune " +
           std::to_string(*max_prune) + " lets go";
  }
  const std::string counted = std::to_string(objects) +
                              (objects == 1 ? " object" : " objects") + (chosen ? " chosen" : "");
  if (stale > objects) {
    return files + (stale == 1 ? " outnumbers" : " outnumber") + " its " + counted +
           (chosen ? "" : "; --prune expects the whole database") + lets_go;
  }
  if (stale * 100 <= objects * kDefaultPrunePercent) return std::nullopt;
  return files + (stale == 1 ? " is" : " are") + " more than " +
         std::to_string(kDefaultPrunePercent) + "% of its " + counted + lets_go;
}

}  // namespace

DirectoryListing::DirectoryListing(const platform::OutputDirectory& output) : output_(output) {
  try {
    thread_ = std::thread([this] {
      platform::LeaveStopSignalsToMainThread();
      List();
    });
  } catch (const std::system_error&) {
    // No thread to be had (a process limit, too little memory for its stack): the
    // directory is listed when it is taken, after the run, as it was before the thread.
    listed_inline_ = true;
  }
}

void DirectoryListing::List() {
  try {
    std::vector<std::uint64_t> keys;
    const platform::Result<> listed = output_.ForEachRegularFile([&](std::string_view name) {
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
}

DirectoryListing::~DirectoryListing() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

platform::Result<std::vector<std::uint64_t>> DirectoryListing::Take() {
  if (thread_.joinable()) thread_.join();
  if (std::exchange(listed_inline_, false)) List();
  return std::move(listed_);
}

PruneOutcome Prune(platform::OutputDirectory& output, DirectoryListing& listing,
                   WrittenNames& written, const PruneRules& rules, Console& console) {
  PruneOutcome outcome;
  const platform::Result<std::vector<std::uint64_t>> listed = listing.Take();
  if (!listed.ok()) {
    console.Warn(MessageLine(DirectoryName(rules.output_name), "nothing pruned",
                             "the directory can not be read: " + listed.reason));
    outcome.failed = true;
    return outcome;
  }
  // Only names the run did not write are read; on a repeat run that is none.
  written.Sort();
  // Each with the state of the file looked at: a file that another program saves at the
  // name meanwhile is left alone (platform::OutputDirectory::RemoveChecked).
  std::vector<Looked> stale;  // files of objects not in the input
  std::vector<Looked> moved;  // files of objects this run wrote under the other name
  for (const std::uint64_t key : written.LeftOut(listed.value)) {
    const std::string name = NameOfKey(key);
    platform::FileState state;
    const std::optional<Designation> packed = MinorPlanetOfFile(output, name, state);
    if (!packed) continue;
    std::optional<Designation> run_name;
    if (rules.unpacked_names) run_name = UnpackedDesignation(*packed);
    switch (written.Find(run_name.value_or(*packed))) {
      case WrittenNames::Met::kNot:
        stale.push_back({key, state});
        break;
      case WrittenNames::Met::kWritten:
        moved.push_back({key, state});
        break;
      case WrittenNames::Met::kNotWritten:
        break;  // its one good file, as long as the new one could not be written
    }
  }
  if (const std::optional<std::string> refused =
          BoundRefusal(stale.size(), written.Count(), rules.max_prune, rules.chosen)) {
    console.Warn(MessageLine(DirectoryName(rules.output_name), "nothing pruned", *refused));
    outcome.failed = true;
    return outcome;
  }
  // Keys sort as their names do up to 10 characters; the longer unpacked names follow.
  std::sort(stale.begin(), stale.end(),
            [](const Looked& a, const Looked& b) { return NameOfKey(a.key) < NameOfKey(b.key); });
  for (const auto& [key, state] : stale) {
    const std::string name = NameOfKey(key);
    const std::string file = FileInDirectory(rules.output_name, name);
    if (rules.dry_run) {
      console.Note(MessageLine(file, "would be pruned"));
      ++outcome.pruned;
      continue;
    }
    if (const platform::Result<> removed = output.RemoveChecked(name, state); !removed.ok()) {
      console.Warn(MessageLine(file, "can not prune", removed.reason));
      outcome.failed = true;
      continue;
    }
    if (rules.verbose) console.Note(MessageLine(file, "pruned"));
    ++outcome.pruned;
  }
  // The object is still there under the run's name: no loss, so neither named nor bound.
  for (const auto& [key, state] : moved) {
    const std::string name = NameOfKey(key);
    if (rules.dry_run) {
      ++outcome.moved;
      continue;
    }
    if (const platform::Result<> removed = output.RemoveChecked(name, state); !removed.ok()) {
      console.Warn(MessageLine(FileInDirectory(rules.output_name, name), "can not prune",
                               removed.reason));
      outcome.failed = true;
      continue;
    }
    ++outcome.moved;
  }
  return outcome;
}

}  // namespace kelvane
