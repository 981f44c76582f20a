#pragma once
// --prune: after a database run read whole, the removal of the ELM files that an earlier
// database run wrote and this one did not, so that the directory holds the objects of
// this edition only.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/result.h"

namespace kelvane {

class Console;
class WrittenNames;
namespace platform {
class OutputDirectory;
}

// The names of the regular files of a directory that may be a designation's file
// (NameKey), listed on a thread of its own from the start of the run: on ext4 the system
// takes some 0.4 s to list the 1.5 million files of the whole database, 6 % of a repeat
// run, which pass while the run converts instead of after it. A file that the run writes
// meanwhile may be listed or not; it is the run's own, which a prune leaves either way,
// and every other file is listed. Where no thread can be started, the directory is listed
// by Take instead.
class DirectoryListing {
 public:
  explicit DirectoryListing(const platform::OutputDirectory& output);
  // Ends the listing early, if it still runs, and waits for it.
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Waits for the listing to end. Returns: the keys of the names, sorted; or kFailed with
  // the reason the directory could not be read. Once only.
  platform::Result<std::vector<std::uint64_t>> Take();

 private:
  // Lists the directory into listed_.
  void List();

  const platform::OutputDirectory& output_;
  std::atomic<bool> stop_{false};
  bool listed_inline_ = false;  // no thread started: Take lists
  platform::Result<std::vector<std::uint64_t>> listed_;
  std::thread thread_;
};

// What a prune came to.
struct PruneOutcome {
  int pruned = 0;  // files of objects not in the input removed, or with a dry run named
  int moved = 0;   // files of objects that the run wrote under their other name, removed
                   // (with a dry run, counted only)
  bool failed = false;  // something was reported: the exit status is then 1
};

// How a prune goes.
struct PruneRules {
  bool unpacked_names = false;  // the run named its files by the unpacked designation
  // --max-prune: the most files of objects not in the input that may go; none: at most 5 %
  // of the objects the run met, and never more than them.
  std::optional<std::uint64_t> max_prune;
  bool dry_run = false;  // name the files, remove none
  bool verbose = false;  // name each file removed (-v)
  // --where: the run converted the objects an expression chose; the others' files go as
  // those of objects not in the input, and the bound counts the objects chosen.
  bool chosen = false;
  // The directory as typed (-o), empty for the current one, which the messages give with
  // each file.
  std::string_view output_name;
};

// Removes from output every regular file of listing that written does not hold and that
// may be pruned (output/own_files.h, MayPrune: a minor-planet ELM line under its packed or
// unpacked designation), unless the run met that object and could not
// write its file (its one good file stays); with rules.verbose names each on standard
// error, "kelvane: <file>: pruned", in the byte order of the names. With rules.dry_run
// nothing is removed and each is named, "kelvane: <file>: would be pruned". The file of an object that the run wrote
// under its other name (--names changed) is removed without a line, counted as moved.
// Given: listing, of output, started before the run; written, the file names of the sets
//        the run met (written, failed or skipped), all added (sorted here).
// Notes: 1. Links, directories, files with other content or another name (.ELM files, the
//           lock file, the input) are never touched; a name is never followed.
//        2. When the files of objects not in the input are more than the bound (without
//           rules.max_prune: more than 5 % of the objects met), nothing is removed and a
//           message says why and names --max-prune; failed. Moved files do not count.
//           "kelvane: <directory>: nothing pruned: <n> ELM files of objects not in the
//           input outnumber its <m> objects; --prune expects the whole database;
//           --max-prune <n> lets them go", or "... are more than 5% of its <m> objects;
//           --max-prune <n> lets them go", or "... are more than --max-prune <k> lets go".
//           With rules.chosen: "<n> ELM files of objects not chosen outnumber its <m>
//           objects chosen; --max-prune <n> lets them go", and the like.
//        3. A file is removed only while it is still the one looked at (device, inode,
//           size, times, its name not followed): one that another program saved at the
//           name since is left, "kelvane: <file>: can not prune: it changed after it was
//           checked". The window left is between that look and the unlink, a few
//           microseconds, as no system removes a name only if it is a given file.
//        4. A file that cannot be removed is reported ("kelvane: <file>: can not prune:
//           <reason>"), failed, and the other files are still pruned; a directory that
//           cannot be read too ("kelvane: <directory>: nothing pruned: the directory can
//           not be read: <reason>").
PruneOutcome Prune(platform::OutputDirectory& output, DirectoryListing& listing,
                   WrittenNames& written, const PruneRules& rules, Console& console);

}  // namespace kelvane
