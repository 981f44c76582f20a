#include "platform/output_directory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_posix.h"

namespace kelvane::platform {
namespace {

using posix::Reason;
using Opened = Result<std::unique_ptr<OutputFile>>;

// A failure that every later file of the directory would meet as well.
Scope ScopeOf(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:  // the directory has been removed
    case ENOTDIR:
    case ENOSPC:
    case EDQUOT:
    case EMFILE:
    case ENFILE:
    case EIO:
      return Scope::kDirectory;
    default:
      return Scope::kName;
  }
}

template <typename Value = Nothing>
Result<Value> FailedBy(int error) {
  return Result<Value>::Failed(Reason(error), ScopeOf(error));
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

// The directory's descriptor, which also holds the lock.
struct OutputDirectory::Held {
  int fd;
  bool expect_new = true;  // the last file opened for writing was created
  bool syncing = false;    // --sync
  bool synced = false;     // Sync has flushed everything
  ~Held() {
    // However the run ends, nothing stays unflushed; Sync is the call that reports.
    if (syncing && !synced) {
      ::syncfs(fd);
      ::fsync(fd);
    }
    ::close(fd);
  }
};

OutputDirectory::OutputDirectory(std::unique_ptr<Held> held) : held_(std::move(held)) {}
OutputDirectory::~OutputDirectory() = default;

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::Open(const std::string& path) {
  using Directory = Result<std::unique_ptr<OutputDirectory>>;
  const char* name = path.empty() ? "." : path.c_str();
  int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Directory::Failed(Reason(errno));
  std::unique_ptr<Held> held(new Held{fd});  // closes fd on every return
  // An advisory lock on the directory itself: the system drops it with the process.
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    return Directory::Failed(Reason(error), Scope::kName,
                             error == EWOULDBLOCK ? Refusal::kLocked : Refusal::kNone);
  }
  return Directory::Ok(std::unique_ptr<OutputDirectory>(new OutputDirectory(std::move(held))));
}

void OutputDirectory::SetSyncing(bool syncing) { held_->syncing = syncing; }
bool OutputDirectory::Syncing() const { return held_->syncing; }

Result<> OutputDirectory::Sync() {
  // syncfs: the files an earlier run wrote and this one left unchanged may not be on the
  // disk yet either; one call for them all is cheaper than a flush of each.
  held_->synced = ::syncfs(held_->fd) == 0 && ::fsync(held_->fd) == 0;
  if (held_->synced) return Result<>::Ok();
  return FailedBy(errno);
}

Result<FileId> OutputDirectory::IdOf(std::string_view name) const {
  struct stat st;
  if (::fstatat(held_->fd, std::string(name).c_str(), &st, 0) != 0) {
    return Result<FileId>::Failed(Reason(errno));
  }
  return Result<FileId>::Ok(posix::IdentityOf(st));
}

Opened OutputDirectory::OpenForWriting(std::string_view name, Creation creation) {
  const std::string path(name);
  int fd = -1;
  bool created = false;
  if (creation == Creation::kNever) {
    fd = ::openat(held_->fd, path.c_str(),
                  O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      return Opened::Failed(Reason(ENOENT), Scope::kName, Refusal::kAbsent);
    }
  } else if (held_->expect_new) {
    fd = ::openat(held_->fd, path.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    created = fd >= 0;
    held_->expect_new = created || errno != EEXIST;
  }
  // O_NONBLOCK: a FIFO in the file's place must not wait for a reader.
  if (fd < 0 && creation == Creation::kIfAbsent && !held_->expect_new) {
    fd = ::openat(held_->fd, path.c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  }
  if (fd >= 0) return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, created)));
  const int error = errno;
  // ENXIO: a socket, or a device whose driver is absent; never a regular file.
  const Refusal refusal = error == ELOOP                     ? Refusal::kLink
                          : error == EISDIR                  ? Refusal::kDirectory
                          : error == ENXIO                   ? Refusal::kNotRegular
                          : error == EROFS || error == EACCES ? Refusal::kReadOnly
                                                             : Refusal::kNone;
  Scope scope = ScopeOf(error);
  // No permission on the file itself, which exists: a failure of the one name.
  if ((error == EACCES || error == EPERM) &&
      ::faccessat(held_->fd, path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
    scope = Scope::kName;
  }
  return Opened::Failed(Reason(error), scope, refusal);
}

Opened OutputDirectory::OpenForReading(std::string_view name) {
  int fd = ::openat(held_->fd, std::string(name).c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return FailedBy<std::unique_ptr<OutputFile>>(errno);
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, false)));
}

Opened OutputDirectory::CreateNew(std::string_view name) {
  int fd = ::openat(held_->fd, std::string(name).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return FailedBy<std::unique_ptr<OutputFile>>(errno);
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, true)));
}

Result<> OutputDirectory::Replace(std::string_view from, std::string_view to) {
  const int dir = held_->fd;
  if (::renameat(dir, std::string(from).c_str(), dir, std::string(to).c_str()) == 0) {
    return Result<>::Ok();
  }
  return FailedBy(errno);
}

Result<> OutputDirectory::Remove(std::string_view name) {
  if (::unlinkat(held_->fd, std::string(name).c_str(), 0) == 0) return Result<>::Ok();
  return FailedBy(errno);
}

// ---------------------------------------------------------------------------------------
// Files of the output directory

OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

Result<OutputFile::Info> OutputFile::Examine() const {
  struct stat st;
  if (::fstat(Descriptor(handle_), &st) != 0) return Result<Info>::Failed(Reason(errno));
  return Result<Info>::Ok({S_ISREG(st.st_mode), posix::IdentityOf(st),
                           static_cast<std::uint64_t>(st.st_size),
                           static_cast<std::uint64_t>(st.st_nlink),
                           static_cast<std::uint32_t>(st.st_mode & 07777)});
}

Result<> OutputFile::SetMode(std::uint32_t mode) {
  if (::fchmod(Descriptor(handle_), static_cast<mode_t>(mode)) == 0) return Result<>::Ok();
  return FailedBy(errno);
}

Result<std::size_t> OutputFile::ReadStart(char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::pread(Descriptor(handle_), data, size, 0);
    if (n >= 0) return Result<std::size_t>::Ok(static_cast<std::size_t>(n));
    if (errno != EINTR) return Result<std::size_t>::Failed(Reason(errno));
  }
}

Result<> OutputFile::WriteStart(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(Descriptor(handle_), data + done, size - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailedBy(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  return Result<>::Ok();
}

Result<> OutputFile::Flush() {
  if (::fsync(Descriptor(handle_)) == 0) return Result<>::Ok();
  return FailedBy(errno);
}

Result<> OutputFile::Truncate(std::size_t size) {
  if (::ftruncate(Descriptor(handle_), static_cast<off_t>(size)) == 0) return Result<>::Ok();
  return FailedBy(errno);
}

Result<> OutputFile::Close() {
  const int fd = Descriptor(std::exchange(handle_, -1));
  // After EINTR the descriptor is closed all the same on Linux; it is no failure.
  if (::close(fd) == 0 || errno == EINTR) return Result<>::Ok();
  return FailedBy(errno);
}

}  // namespace kelvane::platform
