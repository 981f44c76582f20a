#pragma once
// Writing the one line of an ELM file so that the file is never torn: at every moment it
// holds its old complete line or the new one.

#include <string_view>

#include "elements/ephem_calc.h"
#include "output/elm_read_ahead.h"
#include "platform/output_directory.h"

namespace kelvane {

class StagedGroup;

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
//     (kOwnFiles.staging) with the old file's mode that is then renamed over the old one,
//     so no old tail is ever left behind and the other names keep their bytes.
//  3. A new file is created and written at once (unless the directory syncs, note 6): a
//     kill between the two system calls, or a power cut before the system has put the
//     data on the disk, can leave it empty, and the next run repairs it. On a write
//     failure a new or empty file is removed.
//  4. Refused, with the text of reason: the input file itself, through any link ("it is
//     the input file"); a symbolic link, dangling or not ("it is a symbolic link"); a
//     directory ("it is a directory"); a FIFO, device or socket ("it is not a regular
//     file"); a regular file that does not look like an ELM file ("it is not an ELM
//     file"; MayReplace). A FIFO is never waited for.
//  5. On a write failure the old line is restored from the bytes read before.
//  6. A syncing directory (OutputDirectory::SetSyncing, --sync) gets every changed or new
//     line by rename, its data flushed before the rename; a file is never extended in
//     place, so after a kill or a power cut a name holds its old line, its new one or,
//     for a new name, no file.
//  7. Whatever keeps the staging name from being used (a directory planted there) is a
//     failure of the directory, scope kDirectory, said once. So is a rename into place
//     that fails when the staging file cannot be renamed within the directory either, with
//     the same reason (a file system that takes no rename): "<reason>; the directory takes
//     no rename, the run stops". A rename refused for the name alone (another user's file
//     in a sticky directory) stays that file's failure.
//  8. look, what the file held when it was read ahead (ElmReadAhead), decides an
//     unchanged file without opening it; the caller gives it only while no write of this
//     run may have changed the file since (ElmDirectory).
//  9. With group (--sync), every new or changed line is staged in it (StagedGroup::Stage)
//     and counted as done; it reaches its name when the group is completed.
// 10. ElmWrite::kPreview (a dry run) creates, changes and removes nothing: the name is
//     opened without being created, read and looked at as for the write, and the result
//     is what the write would come to (kCreated where nothing stands, also in a directory
//     that would refuse the new file; a failure of the write itself is not foreseen).
enum class ElmWrite { kWrite, kPreview };
WriteResult WriteElmFile(platform::OutputDirectory& dir, std::string_view name,
                         std::string_view line, const platform::FileId* input,
                         const ElmLook& look = {}, StagedGroup* group = nullptr,
                         ElmWrite mode = ElmWrite::kWrite);

}  // namespace kelvane
