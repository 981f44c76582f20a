#pragma once
#include <cstddef>

namespace kelvane {

// Writes all size bytes to the descriptor fd, again after EINTR and short writes.
// False, with errno set, on a write error; a file-size limit shows as EFBIG once SIGXFSZ
// is ignored.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace kelvane
