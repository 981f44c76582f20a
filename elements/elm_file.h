#pragma once
// Writing the one line of an ELM file so that the file is never torn: at every moment it
// holds its old complete line or the new one.

#include <string>
#include <string_view>

#include "platform/output_directory.h"

namespace kelvane {

// What became of one ELM file.
struct WriteResult {
  enum class Status {
    kCreated,      // a new file holds the line (or the console took it)
    kChanged,      // the file held another line, and now holds the new one
    kUnchanged,    // the file held exactly this line and was left as it was
    kCannotCreate, // nothing was written; what stood at the name is untouched
    kCannotWrite,  // writing failed; the old file is kept as it was, a new one removed
  };
  Status status = Status::kCreated;
  platform::Scope scope = platform::Scope::kName;  // of a failure
  std::string reason;                              // of a failure

  bool failed() const { return status == Status::kCannotCreate || status == Status::kCannotWrite; }
};

// The name under which a shorter line is written before it is renamed into place. No
// object gives such a name: ELM file names hold neither a leading point nor a hyphen.
// Only one run writes into a directory at a time, so one name serves.
inline constexpr std::string_view kStagingName = ".kelvane-staging";

// Removes a staging file that a killed run has left behind.
void RemoveStagingFile(platform::OutputDirectory& dir);

// Makes the file name of dir hold exactly line (its CR LF included).
//
// Given: line, the whole new content; input, the identity of the open input file, or
//   null when there is none that could be overwritten.
// Notes:
//  1. Unchanged is untouched: a file that already holds line is not written, so its time
//     stamp stays. So is one that may not be written (a read-only file system or file):
//     it is read and compared, and unchanged when it holds line.
//  2. A line as long as the old content or longer is written over it in one write; a
//     shorter one, and any line for a file with other hard links, goes into a new file
//     (kStagingName) with the old file's mode that is then renamed over the old one, so no
//     old tail is ever left behind and the other names keep their bytes.
//  3. A new file is created and written at once (unless the directory syncs, note 7): a
//     kill between the two system calls, or a power cut before the system has put the
//     data on the disk, can leave it empty, and the next run repairs it. On a write
//     failure a new or empty file is removed.
//  4. Refused, with the text of reason: the input file itself, through any link ("it is
//     the input file"); a symbolic link, dangling or not ("it is a symbolic link"); a
//     directory ("it is a directory"); a FIFO, device or socket ("it is not a regular
//     file"); a regular file that does not look like an ELM file ("it is not an ELM
//     file"). A FIFO is never waited for.
//  5. An ELM file, as far as it may be replaced: at most 512 bytes, and empty, all NUL
//     bytes (a crash gave it its size but not its data), or at most one CR and one LF with
//     `0` or `1` in column 21 (the comet flag) when it is that long. So an edited line is
//     replaced, a Makefile or README that an object's name meets is not.
//  6. On a write failure the old line is restored from the bytes read before.
//  7. A syncing directory (OutputDirectory::SetSyncing, --sync) gets every changed or new
//     line by rename, its data flushed before the rename; a file is never extended in
//     place, so after a kill or a power cut a name holds its old line, its new one or,
//     for a new name, no file.
//  8. Whatever keeps the staging name from being used (a directory planted there) is a
//     failure of the directory, scope kDirectory, said once.
WriteResult WriteElmFile(platform::OutputDirectory& dir, std::string_view name,
                           std::string_view line, const platform::FileId* input);

}  // namespace kelvane
