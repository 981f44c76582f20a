#pragma once
// --prune: after a database run read whole, the removal of the ELM files that an earlier
// database run wrote and this one did not, so that the directory holds the objects of
// this edition only.

#include <atomic>
#include <cstdint>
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
// and every other file is listed.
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
  std::atomic<bool> stop_{false};
  platform::Result<std::vector<std::uint64_t>> listed_;
  std::thread thread_;
};

// What a prune came to.
struct PruneOutcome {
  int pruned = 0;       // files removed, or with a dry run named to be removed
  bool failed = false;  // something was reported: the exit status is then 1
};

// Removes from output every regular file of listing that written does not hold and that
// may be pruned (MayPrune: its content is a minor-planet ELM line, its name the packed or
// the unpacked designation on that line); names each on standard error, "kelvane:
// <file>: pruned" (with dry_run "kelvane: <file>: would be pruned", and nothing is
// removed), in the byte order of the names.
// Given: listing, of output, started before the run; written, the names the run wrote or
//        counts as written, all added (sorted here); sets, the element sets
//        the run met (written or skipped); output_name, the directory as typed (-o),
//        empty for the current one, which the messages give with each file.
// Notes: 1. Links, directories, files with other content or another name (.ELM files, the
//           lock file, the input) are never touched; a name is never followed.
//        2. When the files to remove outnumber sets (a subset of the database read into a
//           directory of the whole), nothing is removed: "kelvane: <directory>: nothing
//           pruned: <n> ELM files of objects not in the input outnumber its <sets>
//           element sets; --prune expects the whole database", failed.
//        3. A file that cannot be removed is reported ("kelvane: <file>: can not prune:
//           <reason>"), failed, and the other files are still pruned; a directory that
//           cannot be read too ("kelvane: <directory>: nothing pruned: the directory can
//           not be read: <reason>").
PruneOutcome Prune(platform::OutputDirectory& output, DirectoryListing& listing,
                   WrittenNames& written, int sets, std::string_view output_name, bool dry_run,
                   Console& console);

}  // namespace kelvane
