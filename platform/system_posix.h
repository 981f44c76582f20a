#pragma once
// What the POSIX implementations of the seam share: the system's wording of an error, the
// identity of a file, and the read of a descriptor that a stop request ends. For
// platform/ only.

#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace kelvane::platform::posix {

// The system's wording of the errno value error ("No space left on device").
std::string Reason(int error);

// The identity of the file that st describes.
FileId IdentityOf(const struct stat& st);

// Reads up to size bytes (size >= 1) from fd, as ReadStream does. With may_block false
// (a regular file, which never makes a read wait) no wait is looked at.
Result<std::size_t> ReadWaiting(int fd, char* data, std::size_t size, bool may_block);

}  // namespace kelvane::platform::posix
