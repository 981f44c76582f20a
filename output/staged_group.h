#pragma once
// --sync's group of new and changed ELM lines: each line written into a staging file of
// its own, then the whole group flushed to the disk at once and renamed into place. One
// flush a file costs a commit of the file system's journal each; one flush a group of
// kStagedGroupFiles costs about what writing the files does. No name ever leads to a file
// whose data may not be on the disk: a name changes only by a rename after the flush.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "elements/ephem_calc.h"
#include "platform/output_directory.h"

namespace kelvane {

// How many lines a group holds at most: measured on ext4 on a virtual disk, --sync on a
// fresh run of 300,000 lines cost 1.96 x the floor with groups of 4,096 files, against
// 38.9 x with one flush a file (the benchmark, one run each).
inline constexpr std::size_t kStagedGroupFiles = 4096;

// How many files of a group are renamed into place at once, each on a thread of its own:
// on ext4 a rename over an old file frees the old one, most of it outside the directory's
// lock. Measured on a virtual disk, 20,000 renames over old files took 6.9 s one at a
// time, 1.84 s eight at a time and 1.06 s sixteen at a time; a --sync run of the next
// edition over 300,000 files 186 s one at a time, 42 to 54 s sixteen and 27 to 42 s
// thirty-two at a time.
inline constexpr std::size_t kRenamesInFlight = 32;

// The name of a group's k-th staging file: kOwnFiles.staging, then that name with ".1",
// ".2" and so on.
std::string StagingName(std::size_t k);

// Writes line into a new file staging, made for it (one that a killed run left there is
// replaced), with the permission bits and owner of access (none: a new file's; the owner
// only where the runner may set it, as root), flushed to the disk when
// flush is true; closed, not yet renamed.
// Returns: kCreated when the file holds line; kCannotCreate, scope kDirectory with the
//   staging name before the reason, when the staging name cannot be made (what keeps it
//   from this file keeps it from every later one); kCannotWrite when writing failed, the
//   staging file then removed.
WriteResult WriteStagingFile(platform::OutputDirectory& dir, std::string_view staging,
                             std::string_view line, std::optional<platform::FileAccess> access,
                             bool flush);

// Whether the directory takes a rename at all, after the staging file staging could not
// be renamed into place for reason: that file, Kelvane's own, is renamed once within the
// directory, and is gone afterwards either way. A name that refuses alone (another user's
// file in a sticky directory) lets it; a file system that takes no rename fails alike.
bool RenamesWithin(platform::OutputDirectory& dir, std::string_view staging,
                   std::string_view reason);

// What a failure that every later rename would meet too adds to its reason.
inline constexpr std::string_view kTakesNoRename = "; the directory takes no rename, the run stops";

// A file of the group that could not be put in place when the group was completed.
struct StagedFailure {
  std::string name;
  WriteResult::Status counted;  // what Stage returned for it: kCreated or kChanged
  WriteResult result;           // kCannotWrite, with its scope and reason
};

class StagedGroup {
 public:
  // Whether name, or a name that differs from it in letter case only (one file where the
  // directory ignores case), waits in the group: the group is to be completed before
  // that name's file is looked at or written again.
  bool Holds(std::string_view name) const;
  bool Full() const { return staged_.size() == kStagedGroupFiles; }
  bool Empty() const { return staged_.empty(); }

  // Writes line into the group's next staging file, to be renamed over name by Complete,
  // with access (none: a new file's). Each file is flushed as it is written only where the
  // system flushes no files together (platform::OutputDirectory::FlushFiles, note 1).
  // checked is the file that stood at name when it was looked at (none: nothing stood
  // there): a name that another program changed meanwhile is left as it is, and fails
  // (platform::OutputDirectory::ReplaceChecked).
  // Returns: done (what the line counts as once in place), or a failure as
  //   WriteStagingFile gives it; nothing of a failed line waits in the group.
  WriteResult Stage(platform::OutputDirectory& dir, std::string_view name, std::string_view line,
                    std::optional<platform::FileAccess> access, WriteResult::Status done,
                    const std::optional<platform::FileState>& checked);

  // Flushes the staged files to the disk, then renames each over its name, the last
  // staged first, kRenamesInFlight at a time, and empties the group. The directory itself
  // is not flushed here.
  // Returns: the files that failed, in the order staged; when the flush fails, every file
  //   of the group (scope kDirectory), none of them renamed.
  // Notes: 1. Renamed last first, a kill leaves the staging files of a front of the group
  //           and at most kRenamesInFlight just after it: RemoveStagingFiles finds them by
  //           trying the names in turn. No two files of a group have one name (Holds), so
  //           the order of their renames does not matter otherwise.
  std::vector<StagedFailure> Complete(platform::OutputDirectory& dir);

 private:
  struct Staged {
    std::string name;
    WriteResult::Status done;
    std::optional<platform::FileState> checked;
  };
  std::vector<Staged> staged_;
  std::unordered_set<std::string> folded_;  // the names staged, in capitals
};

// Removes the staging files that a killed run left behind: kOwnFiles.staging, then the
// group's later ones in turn until kRenamesInFlight in a row are absent. Costs that many
// system calls where none is left.
void RemoveStagingFiles(platform::OutputDirectory& dir);

}  // namespace kelvane
