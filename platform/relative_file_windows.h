#pragma once
// Files opened by their name in a directory that the run holds open, never by a path:
// what a name opens stays in that directory whatever happens meanwhile to the paths that
// lead to it (a directory renamed, a link put in its place). For platform/ only.

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <string>
#include <string_view>

namespace kelvane::platform::windows {

// A file opened by OpenInDirectory: handle, or INVALID_HANDLE_VALUE and why.
struct RelativeOpen {
  HANDLE handle = INVALID_HANDLE_VALUE;
  DWORD error = NO_ERROR;  // the error CreateFileW gives for the same failure
  bool created = false;    // the call made the file
};

// Opens the file name of directory with NtCreateFile, letter case ignored as CreateFileW
// ignores it.
// Given: directory, a handle of a directory; name, one file name as FileName gives it;
//   access (FILE_*, DELETE, GENERIC_*), share (FILE_SHARE_*), disposition (FILE_OPEN,
//   FILE_CREATE, FILE_OPEN_IF), options (FILE_NON_DIRECTORY_FILE, FILE_OPEN_REPARSE_POINT,
//   FILE_OPEN_FOR_BACKUP_INTENT).
// Notes:
//  1. The handle does synchronous I/O, as one from CreateFileW does: SYNCHRONIZE and
//     FILE_SYNCHRONOUS_IO_NONALERT are added.
RelativeOpen OpenInDirectory(HANDLE directory, std::wstring_view name, ACCESS_MASK access,
                             ULONG share, ULONG disposition, ULONG options);

// Gives the file of handle the name name in directory, over a file of that name there.
// Given: handle, opened with DELETE access; directory, a handle of a directory on the same
//   volume; name, as for OpenInDirectory.
// Returns: NO_ERROR, or the error MoveFileExW gives for the same failure.
DWORD RenameInDirectory(HANDLE handle, HANDLE directory, std::wstring_view name);

// The name that CreateFileW would open for name: blanks and dots at its end taken off (an
// ELM file "X." is the file X, as it always was). Empty for a name of nothing but those.
std::wstring_view FileName(std::wstring_view name);

// Whether the file of handle bears name in its directory, letter case ignored as the file
// system ignores it: false for the short (8.3) name of a file whose own name is longer.
// Notes:
//  1. True when the system cannot tell the file's own name: a file server that keeps no
//     short names is not kept from being written.
bool OpenedByItsOwnName(HANDLE handle, std::wstring_view name);

// The full path full with the prefix \\?\ (\\?\UNC\ for a share), which lifts the limit of
// MAX_PATH characters and is read as it stands. Unchanged when it has a prefix already or
// is no full path with a drive or a share.
std::wstring LongPath(std::wstring full);

}  // namespace kelvane::platform::windows
