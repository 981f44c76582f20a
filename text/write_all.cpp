/*
 * Repeats write(2) on the shrinking remainder until none is left.
 */
#include "text/write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace kelvane {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // POSIX leaves counts above SSIZE_MAX implementation-defined, hence the cap.
    ssize_t n = ::write(fd, data, std::min<std::size_t>(size, SSIZE_MAX));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // After 3 of 10 bytes, 7 remain.
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace kelvane
