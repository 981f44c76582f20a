/*
 * Reads inputs through POSIX descriptors. Open and OpenStandardInput each obtain a descriptor and
 * hand it to OpenedOn, which closes it on refusal or gives it to the new object, whose destructor
 * closes it. Whether the file is regular is settled there once, and decides the stored size and
 * how Read waits. LookUp works on the path alone, while State asks the descriptor anew at each
 * call.
 */
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"
#include "platform/system_posix.h"

namespace kelvane::platform {
namespace {

using Opened = Result<std::unique_ptr<InputFile>>;

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

Opened InputFile::Open(const std::string& path) {
  int fd;
  for (;;) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != EINTR) break;
    // A signal without a stop request only restarts the open; this matters for a FIFO, whose open
    // sleeps until a writer comes.
    if (StopRequested()) return Opened::Interrupted();
  }
  if (fd < 0) return Opened::Failed(posix::Reason(errno));
  return OpenedOn(fd);
}

Result<> InputFile::LookUp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return Result<>::Failed(posix::Reason(errno));
  if (S_ISDIR(st.st_mode)) return Result<>::Failed(posix::Reason(EISDIR));
  if (::access(path.c_str(), R_OK) != 0) return Result<>::Failed(posix::Reason(errno));
  return Result<>::Ok();
}

Opened InputFile::OpenStandardInput() {
  // The copy gets the lowest free number from 3 up, so it cannot land on a standard stream's
  // number, and closing it leaves descriptor 0 open.
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return Opened::Failed(posix::Reason(errno));
  return OpenedOn(fd);
}

Opened InputFile::OpenedOn(std::intptr_t handle) {
  const int fd = Descriptor(handle);
  struct stat st;
  // The error is kept in a variable because close may overwrite errno before the reason is made.
  int refused = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (refused != 0) {
    ::close(fd);
    return Opened::Failed(posix::Reason(refused));
  }
  // A regular file read from elsewhere than its start (standard input after another
  // reader) is read on as a stream: its size and a rewind would be wrong.
  const bool regular = S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0;
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  return Opened::Ok(
      std::unique_ptr<InputFile>(new InputFile(fd, regular, posix::IdentityOf(st), size)));
}

InputFile::~InputFile() { ::close(Descriptor(handle_)); }

Result<std::size_t> InputFile::Read(char* data, std::size_t size) {
  return posix::ReadWaiting(Descriptor(handle_), data, size, /*may_block=*/!regular_);
}

Result<> InputFile::Rewind() {
  if (::lseek(Descriptor(handle_), 0, SEEK_SET) == 0) return Result<>::Ok();
  return Result<>::Failed(posix::Reason(errno));
}

Result<FileState> InputFile::State() const {
  struct stat st;
  if (::fstat(Descriptor(handle_), &st) != 0) {
    return Result<FileState>::Failed(posix::Reason(errno));
  }
  return Result<FileState>::Ok({posix::IdentityOf(st), static_cast<std::uint64_t>(st.st_size),
                                Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)});
}

}  // namespace kelvane::platform
