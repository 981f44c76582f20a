#include "platform/system_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/process.h"

namespace kelvane::platform::posix {
namespace {

// How long a wait for a pipe, FIFO or terminal lasts before the stop request is looked at
// again, milliseconds: a signal that comes just before a blocking call would otherwise go
// unseen until the call returns.
constexpr int kStopPollMs = 100;

// Waits until fd is ready for events, or a stop request arrives (false).
bool WaitReady(int fd, short events) {
  for (;;) {
    if (StopRequested()) return false;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, kStopPollMs);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let the call itself report the failure
  }
}

}  // namespace

std::string Reason(int error) { return std::strerror(error); }

Scope ScopeOf(int error, bool file_stands) {
  switch (error) {
    case EACCES:
    case EPERM:
      return file_stands ? Scope::kName : Scope::kDirectory;
    case EROFS:
    case ENOENT:  // the directory has been removed
    case ENOTDIR:
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // no ELM line comes near a file system's limit: the process's own limit
    case EMFILE:
    case ENFILE:
    case EIO:
      return Scope::kDirectory;
    default:
      return Scope::kName;
  }
}

FileId IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

Result<std::size_t> ReadWaiting(int fd, char* data, std::size_t size, bool may_block) {
  using Bytes = Result<std::size_t>;
  for (;;) {
    if (may_block && !WaitReady(fd, POLLIN)) return Bytes::Interrupted();
    ssize_t n = ::read(fd, data, std::min<std::size_t>(size, SSIZE_MAX));
    if (n > 0) return Bytes::Ok(static_cast<std::size_t>(n));
    if (n == 0) return Bytes::Ended();
    if (errno == EINTR) {
      if (StopRequested()) return Bytes::Interrupted();
      continue;
    }
    if (errno == EAGAIN) continue;
    return Bytes::Failed(Reason(errno));
  }
}

}  // namespace kelvane::platform::posix
