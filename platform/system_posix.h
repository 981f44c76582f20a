#pragma once
// What the POSIX implementations of the seam share: the system's wording of an error, whom
// a failure concerns, the identity of a file, and the read of a descriptor that a stop
// request ends. For platform/ only.

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace kelvane::platform::posix {

// The system's wording of the errno value error ("No space left on device").
std::string Reason(int error);

// Whom a failed call on a name of the output directory concerns (Scope, result.h).
// Given: error, the call's errno; file_stands, whether a file stands at the name the call
//   concerned (opened, written, renamed over).
// Notes:
//  1. A refusal of permission (EACCES, EPERM) concerns that file alone when it stands
//     there: another user's file in a sticky directory, an immutable file, one that may
//     not be written. Where no file stands, the directory lets no file be made.
//  2. A full disk, a quota, the file-size limit of the process, a read-only file system,
//     an I/O error and the directory gone concern the directory: every later file meets
//     them too.
Scope ScopeOf(int error, bool file_stands);

// The identity of the file that st describes.
FileId IdentityOf(const struct stat& st);

// Reads up to size bytes (size >= 1) from fd, as ReadStream does. With may_block false
// (a regular file, which never makes a read wait) no wait is looked at.
Result<std::size_t> ReadWaiting(int fd, char* data, std::size_t size, bool may_block);

}  // namespace kelvane::platform::posix
