#include "platform/output_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#endif

#include <atomic>
#include <cerrno>

#include "platform/lock_file.h"
#include "platform/system_posix.h"

namespace kelvane::platform {
namespace {

using posix::Reason;
using posix::ScopeOf;
using Opened = Result<std::unique_ptr<OutputFile>>;

// The failure error of a call on a name where a file stands (file_stands) or none does.
template <typename Value = Nothing>
Result<Value> FailedBy(int error, bool file_stands) {
  return Result<Value>::Failed(Reason(error), ScopeOf(error, file_stands));
}

// Whether anything stands at name in the directory dir, a link itself included.
bool StandsAt(int dir, const char* name) {
  return ::faccessat(dir, name, F_OK, AT_SYMLINK_NOFOLLOW) == 0;
}

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Opens for reading without updating the access time (Linux); 0 where there is no such flag.
#ifdef O_NOATIME
constexpr int kNoAccessTime = O_NOATIME;
#else
constexpr int kNoAccessTime = 0;
#endif

}  // namespace

// The directory's descriptor and the lock file's, which holds the lock.
struct OutputDirectory::Held {
  int fd;
  int lock_fd = -1;
  int read_only_error = 0;  // why the lock file could not be opened for writing (Open, note 2)
  std::string read_only_reason{};  // its words, when they are not the system's alone
  // Why nothing may be written into the directory (Open, note 2).
  std::string ReadOnlyReason() const {
    return read_only_reason.empty() ? posix::Reason(read_only_error) : read_only_reason;
  }
  bool expect_new = true;  // the last file opened for writing was created
  bool syncing = false;    // --sync
  bool synced = false;     // Sync has flushed everything
  // Reading may leave access times alone (OpenForReading, note 1): not yet refused.
  mutable std::atomic<bool> noatime{true};
  ~Held() {
    // However the run ends, nothing stays unflushed; Sync is the call that reports.
    if (syncing && !synced) {
      ::syncfs(fd);
      ::fsync(fd);
    }
    if (lock_fd >= 0) ::close(lock_fd);
    ::close(fd);
  }
};

namespace {

using Directory = Result<std::unique_ptr<OutputDirectory>>;


// How often, and how far apart, a run that finds the lock taken reads the holder again
// while the holder has not written itself into the file yet.
constexpr int kHolderReads = 5;
constexpr useconds_t kHolderReadGapUs = 20'000;

// The holder of the lock on the file lock_fd, as HolderOf gives it.
std::string HolderOfLock(int lock_fd) {
  for (int read = 0;; ++read) {
    char text[256];
    const ssize_t n = ::pread(lock_fd, text, sizeof text, 1);
    const std::string holder =
        n > 0 ? HolderOf(std::string_view(text, static_cast<std::size_t>(n))) : "";
    if (!holder.empty() || read + 1 == kHolderReads) return holder;
    ::usleep(kHolderReadGapUs);
  }
}

// Takes a lock of type (F_RDLCK, F_WRLCK) on the first byte of fd; errno tells a failure.
bool LockFirstByte(int fd, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  int locked;
  do {
    locked = ::fcntl(fd, F_OFD_SETLK, &lock);
  } while (locked != 0 && errno == EINTR);
  return locked == 0;
}

// Writes this process into the lock file lock_fd, for a second run to quote. Who holds the
// lock is told to the next run only; a failure to write it is no failure of this one.
void WriteHolder(int lock_fd) {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const std::string text = LockFileText(static_cast<std::uint64_t>(::getpid()), host);
  if (::pwrite(lock_fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size())) {
    (void)::ftruncate(lock_fd, static_cast<off_t>(text.size()));
  }
}

// Takes the lock on lock_fd and writes this process into the file.
Result<> Lock(int lock_fd) {
  if (!LockFirstByte(lock_fd, F_WRLCK)) {
    const int error = errno;
    if (error == EAGAIN || error == EACCES) {
      return Result<>::Failed(HolderOfLock(lock_fd), Scope::kName, Refusal::kLocked);
    }
    return Result<>::Failed(Reason(error), Scope::kName);
  }
  WriteHolder(lock_fd);
  return Result<>::Ok();
}

}  // namespace

OutputDirectory::OutputDirectory(std::unique_ptr<Held> held) : held_(std::move(held)) {}
OutputDirectory::~OutputDirectory() = default;

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::OpenUnlocked(const std::string& path) {
  const char* name = path.empty() ? "." : path.c_str();
  int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Directory::Failed(Reason(errno), Scope::kDirectory);
  std::unique_ptr<Held> held(new Held{fd});  // closes fd on every return
  return Directory::Ok(std::unique_ptr<OutputDirectory>(new OutputDirectory(std::move(held))));
}

namespace {

// The permission bits of the lock file in the directory whose mode is directory_mode:
// readable and writable by its owner, by the group too when the group may write into the
// directory, never by others, whatever the umask. A read lock takes no more than reading,
// so whoever may read the file could keep every run out.
mode_t LockFileMode(mode_t directory_mode) {
  return (directory_mode & S_IWGRP) != 0 ? 0660 : 0600;
}

}  // namespace

Result<bool> OutputDirectory::TakeLock() {
  const std::string lock_name(names_.lock);
  struct stat dir_st;
  if (::fstat(held_->fd, &dir_st) != 0) return Result<bool>::Failed(Reason(errno), Scope::kName);
  const mode_t mode = LockFileMode(dir_st.st_mode);
  // O_NONBLOCK: a FIFO at the name must not wait for a reader.
  constexpr int kOpenLock = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  held_->lock_fd = ::openat(held_->fd, lock_name.c_str(), kOpenLock | O_CREAT, mode);
  const int open_error = held_->lock_fd < 0 ? errno : 0;
  if (open_error == ELOOP) return Result<bool>::Failed("it is a link", Scope::kName, Refusal::kLink);
  if (open_error != 0 && open_error != EACCES) {
    if (open_error == EROFS) {
      held_->read_only_error = open_error;
      return Result<bool>::Ok(false);
    }
    return Result<bool>::Failed(Reason(open_error), Scope::kName,
                                open_error == EISDIR ? Refusal::kDirectory : Refusal::kNone);
  }
  struct stat st{};
  if (held_->lock_fd >= 0) {
    if (::fstat(held_->lock_fd, &st) != 0) return Result<bool>::Failed(Reason(errno), Scope::kName);
    if (!S_ISREG(st.st_mode)) return Result<bool>::Failed("it is not a regular file", Scope::kName);
  }
  // A lock file that this run may not write, or that has other names (a cp -al copy of the
  // directory), which writing who holds the lock would reach: a fresh one takes its place.
  if (open_error == EACCES || st.st_nlink > 1) {
    // Held meanwhile, so that no other run starts on the old file while it is replaced: a
    // write lock where the file may be written, else a read lock, which a run's write
    // lock excludes as well.
    const int old_fd = open_error == 0
                           ? std::exchange(held_->lock_fd, -1)
                           : ::openat(held_->fd, lock_name.c_str(), O_RDONLY | O_NOFOLLOW |
                                                                        O_NONBLOCK | O_CLOEXEC);
    if (old_fd < 0) {
      const int error = errno;
      // No lock file, and none may be made: a directory that takes no file (Open, note 2).
      // One that may be neither written nor read stays: whether a run holds it cannot be
      // told. Where the directory takes no file either, the first ELM file says so.
      if (error == EACCES && ::faccessat(held_->fd, ".", W_OK, AT_EACCESS) == 0) {
        return Result<bool>::Failed(Reason(error), Scope::kName);
      }
      held_->read_only_error = error == ENOENT ? EACCES : error;
      if (error != ENOENT) {
        held_->read_only_reason =
            Reason(error) + " (the lock file " + lock_name + " may not be written or replaced)";
      }
      return Result<bool>::Ok(false);
    }
    if (!LockFirstByte(old_fd, open_error == 0 ? F_WRLCK : F_RDLCK) &&
        (errno == EAGAIN || errno == EACCES)) {
      const std::string holder = HolderOfLock(old_fd);
      ::close(old_fd);
      return Result<bool>::Failed(holder, Scope::kName, Refusal::kLocked);
    }
    const std::string staged = lock_name + "-new";
    ::unlinkat(held_->fd, staged.c_str(), 0);
    int fresh = ::openat(held_->fd, staged.c_str(), kOpenLock | O_CREAT | O_EXCL, mode);
    const bool replaced =
        fresh >= 0 && LockFirstByte(fresh, F_WRLCK) &&
        ::renameat(held_->fd, staged.c_str(), held_->fd, lock_name.c_str()) == 0;
    const int error = errno;
    ::close(old_fd);
    if (!replaced) {
      if (fresh >= 0) ::close(fresh);
      ::unlinkat(held_->fd, staged.c_str(), 0);
      if (st.st_nlink > 1) {
        return Result<bool>::Failed("it has other hard links, and a fresh one can not take its "
                                    "place: " + Reason(error),
                                    Scope::kName, Refusal::kLink);
      }
      // Neither written nor replaced: no ELM file can be created here either, and the first
      // that needs it says so, naming the lock file.
      held_->read_only_error = EACCES;
      held_->read_only_reason =
          Reason(EACCES) + " (the lock file " + lock_name + " may not be written or replaced)";
      return Result<bool>::Ok(false);
    }
    held_->lock_fd = fresh;
    (void)::fchmod(held_->lock_fd, mode);  // whatever the umask took away
    WriteHolder(held_->lock_fd);
    return Result<bool>::Ok(true);
  }
  if ((st.st_mode & 0777) != mode) (void)::fchmod(held_->lock_fd, mode);
  const Result<> locked = Lock(held_->lock_fd);
  if (!locked.ok()) return Result<bool>::Failed(locked.reason, locked.scope, locked.refusal);
  return Result<bool>::Ok(true);
}

void OutputDirectory::SetSyncing(bool syncing) { held_->syncing = syncing; }
bool OutputDirectory::Syncing() const { return held_->syncing; }

Result<> OutputDirectory::Sync() {
  // syncfs: the files an earlier run wrote and this one left unchanged may not be on the
  // disk yet either; one call for them all is cheaper than a flush of each.
  held_->synced = ::syncfs(held_->fd) == 0 && ::fsync(held_->fd) == 0;
  if (held_->synced) return Result<>::Ok();
  return FailedBy(errno, /*file_stands=*/false);
}

Result<> OutputDirectory::FlushFiles() {
  if (::syncfs(held_->fd) == 0) return Result<>::Ok();
  return FailedBy(errno, /*file_stands=*/false);
}

bool OutputDirectory::FlushesFilesTogether() { return true; }

bool OutputDirectory::ConcurrentCallsPay() { return true; }

namespace {

std::int64_t Nanoseconds(const struct timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

FileState StateOf(const struct stat& st) {
  return {posix::IdentityOf(st), static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
          Nanoseconds(st.st_ctim)};
}

}  // namespace

Result<FileState> OutputDirectory::StateAt(std::string_view name) const {
  struct stat st;
  if (::fstatat(held_->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return Result<FileState>::Failed(Reason(errno));
  }
  return Result<FileState>::Ok(StateOf(st));
}

Result<> OutputDirectory::ReplaceChecked(std::string_view from, std::string_view to,
                                         const std::optional<FileState>& checked) {
  if (held_->read_only_error != 0) return Result<>::Failed(held_->ReadOnlyReason(), Scope::kDirectory);
  const int dir = held_->fd;
  const std::string from_name(from), to_name(to);
  const Result<FileState> now = StateAt(to);
  if (checked ? !now.ok() || !(now.value == *checked) : now.ok()) {
    return Result<>::Failed(std::string(kChangedAfterCheck));
  }
#ifdef RENAME_EXCHANGE
  const unsigned flags = checked ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (::renameat2(dir, from_name.c_str(), dir, to_name.c_str(), flags) == 0) {
    if (!checked) return Result<>::Ok();
    // from holds what stood at to: the file checked, or one saved there meanwhile.
    const Result<FileState> out = StateAt(from);
    if (out.ok() && out.value.id == checked->id) {
      ::unlinkat(dir, from_name.c_str(), 0);
      return Result<>::Ok();
    }
    ::renameat2(dir, from_name.c_str(), dir, to_name.c_str(), RENAME_EXCHANGE);
    return Result<>::Failed(std::string(kChangedAfterCheck));
  }
  if (errno == EEXIST) return Result<>::Failed(std::string(kChangedAfterCheck));
  // EINVAL, ENOSYS: a file system or kernel without these forms takes the plain rename.
  if (errno != EINVAL && errno != ENOSYS) {
    const int error = errno;
    return FailedBy(error, (error == EACCES || error == EPERM) && StandsAt(dir, to_name.c_str()));
  }
#endif
  return Replace(from, to);
}

bool OutputDirectory::Stands(std::string_view name) const {
  struct stat st;
  return ::fstatat(held_->fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<FileId> OutputDirectory::IdOf(std::string_view name) const {
  struct stat st;
  if (::fstatat(held_->fd, std::string(name).c_str(), &st, 0) != 0) {
    return Result<FileId>::Failed(Reason(errno));
  }
  return Result<FileId>::Ok(posix::IdentityOf(st));
}

Opened OutputDirectory::OpenForWriting(std::string_view name, Creation creation) {
  if (held_->read_only_error != 0) {
    return Opened::Failed(held_->ReadOnlyReason(), Scope::kDirectory, Refusal::kReadOnly);
  }
  const std::string path(name);
  // O_NONBLOCK: a FIFO in the file's place must not wait for a reader. A file is created
  // only exclusively, so that Created() is exact and a new file costs no look at it.
  constexpr int kExisting = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  constexpr int kNew = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
  int fd = -1;
  bool created = false;
  if (creation == Creation::kIfAbsent && held_->expect_new) {
    fd = ::openat(held_->fd, path.c_str(), kNew, 0666);
    created = fd >= 0;
    held_->expect_new = created || errno != EEXIST;
  }
  if (fd < 0 && (creation == Creation::kNever || !held_->expect_new)) {
    fd = ::openat(held_->fd, path.c_str(), kExisting);
    if (fd < 0 && errno == ENOENT) {
      if (creation == Creation::kNever) {
        return Opened::Failed(Reason(ENOENT), Scope::kName, Refusal::kAbsent);
      }
      fd = ::openat(held_->fd, path.c_str(), kNew, 0666);
      created = fd >= 0;
      held_->expect_new = created;
    }
  }
  if (fd >= 0) return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, created)));
  const int error = errno;
  // ENXIO: a socket, or a device whose driver is absent; never a regular file.
  const Refusal refusal = error == ELOOP                     ? Refusal::kLink
                          : error == EISDIR                  ? Refusal::kDirectory
                          : error == ENXIO                   ? Refusal::kNotRegular
                          : error == EROFS || error == EACCES ? Refusal::kReadOnly
                                                             : Refusal::kNone;
  const bool refused = error == EACCES || error == EPERM;
  return Opened::Failed(Reason(error), ScopeOf(error, refused && StandsAt(held_->fd, path.c_str())),
                        refusal);
}

Opened OutputDirectory::OpenForReading(std::string_view name) const {
  constexpr int kReading = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const std::string path(name);
  // O_NOATIME is refused (EPERM) for a file of another owner; once refused, it is left out
  // for the rest of the run rather than tried again on every file.
  int fd = -1;
  if (held_->noatime.load(std::memory_order_relaxed)) {
    fd = ::openat(held_->fd, path.c_str(), kReading | kNoAccessTime);
    if (fd < 0 && errno == EPERM) held_->noatime.store(false, std::memory_order_relaxed);
  }
  if (fd < 0 && !held_->noatime.load(std::memory_order_relaxed)) {
    fd = ::openat(held_->fd, path.c_str(), kReading);
  }
  if (fd < 0) {
    const int error = errno;
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(error, /*file_stands=*/true);
    if (error == ENOENT) failed.refusal = Refusal::kAbsent;
    return failed;
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, false)));
}

Opened OutputDirectory::CreateNew(std::string_view name) {
  if (held_->read_only_error != 0) {
    return Result<std::unique_ptr<OutputFile>>::Failed(held_->ReadOnlyReason(), Scope::kDirectory);
  }
  int fd = ::openat(held_->fd, std::string(name).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return FailedBy<std::unique_ptr<OutputFile>>(errno, false);
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(fd, true)));
}

Result<> OutputDirectory::Replace(std::string_view from, std::string_view to) {
  if (held_->read_only_error != 0) return Result<>::Failed(held_->ReadOnlyReason(), Scope::kDirectory);
  const int dir = held_->fd;
  const std::string to_name(to);
  if (::renameat(dir, std::string(from).c_str(), dir, to_name.c_str()) == 0) {
    return Result<>::Ok();
  }
  // A rename refused over a file that stands there (another user's in a sticky directory,
  // an immutable one) concerns that name: from was just made in the same directory.
  const int error = errno;
  return FailedBy(error, (error == EACCES || error == EPERM) && StandsAt(dir, to_name.c_str()));
}

Result<> OutputDirectory::ForEachRegularFile(
    const std::function<bool(std::string_view name)>& each) const {
  // A descriptor of its own: closedir closes it, and the held one keeps its offset.
  const int fd = ::openat(held_->fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return FailedBy(errno, false);
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    const int error = errno;
    ::close(fd);
    return FailedBy(error, false);
  }
  errno = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {  // file systems that do not fill in the type
      struct stat st;
      regular =
          ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    if (regular && !each(entry->d_name)) break;
    errno = 0;
  }
  const int error = errno;
  ::closedir(dir);
  if (error != 0) return FailedBy(error, false);
  return Result<>::Ok();
}

Result<> OutputDirectory::Remove(std::string_view name) {
  if (held_->read_only_error != 0) return Result<>::Failed(held_->ReadOnlyReason(), Scope::kDirectory);
  if (::unlinkat(held_->fd, std::string(name).c_str(), 0) == 0) return Result<>::Ok();
  return FailedBy(errno, false);
}

#ifdef __linux__
namespace {

// File systems by their statfs magic numbers (linux/magic.h): those that ignore letter
// case whatever a directory's flag says, and those that respect it unless a directory is
// casefolded. Any other (FUSE, NFS, ZFS, an overlay) may do either.
constexpr __fsword_t kIgnoringCase[] = {
    0x4d44,      // vfat, msdos
    0x2011BAB0,  // exfat
    0x5346544e,  // ntfs
    0x7366746e,  // ntfs3
    0xFF534D42,  // cifs
    0xFE534D42,  // smb2
    0x517B,      // smb
};
constexpr __fsword_t kRespectingCase[] = {
    0xEF53,      // ext2, ext3, ext4
    0x58465342,  // xfs
    0x9123683E,  // btrfs
    0x01021994,  // tmpfs
    0xF2F52010,  // f2fs
};

template <std::size_t n>
bool Among(__fsword_t type, const __fsword_t (&types)[n]) {
  for (__fsword_t t : types) {
    if (t == type) return true;
  }
  return false;
}

}  // namespace

LetterCase OutputDirectory::SystemLetterCase() const {
  struct statfs fs;
  if (::fstatfs(held_->fd, &fs) != 0) return LetterCase::kUnknown;
  if (Among(fs.f_type, kIgnoringCase)) return LetterCase::kIgnored;
  if (!Among(fs.f_type, kRespectingCase)) return LetterCase::kUnknown;
  int flags = 0;  // the kernel takes an int, whatever the request's name says
  if (::ioctl(held_->fd, FS_IOC_GETFLAGS, &flags) != 0) {
    // A file system without directory flags knows no casefolding.
    return errno == ENOTTY || errno == EOPNOTSUPP ? LetterCase::kCounts : LetterCase::kUnknown;
  }
#ifdef FS_CASEFOLD_FL
  if (flags & FS_CASEFOLD_FL) return LetterCase::kIgnored;
#endif
  return LetterCase::kCounts;
}
#else
LetterCase OutputDirectory::SystemLetterCase() const { return LetterCase::kUnknown; }
#endif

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
                           {static_cast<std::uint32_t>(st.st_mode & 07777),
                            static_cast<std::uint32_t>(st.st_uid),
                            static_cast<std::uint32_t>(st.st_gid)}});
}

Result<FileState> OutputFile::State() const {
  struct stat st;
  if (::fstat(Descriptor(handle_), &st) != 0) return Result<FileState>::Failed(Reason(errno));
  return Result<FileState>::Ok(StateOf(st));
}

Result<> OutputFile::SetAccess(const FileAccess& access) {
  const int fd = Descriptor(handle_);
  // The owner first, which a change of owner may clear the set-id bits of; only where the
  // runner may give files away (root), and a file of the runner's own needs nothing.
  if ((access.owner != ::geteuid() || access.group != ::getegid()) && ::geteuid() == 0 &&
      ::fchown(fd, static_cast<uid_t>(access.owner), static_cast<gid_t>(access.group)) != 0) {
    return FailedBy(errno, /*file_stands=*/true);
  }
  if (::fchmod(fd, static_cast<mode_t>(access.mode)) == 0) return Result<>::Ok();
  return FailedBy(errno, /*file_stands=*/true);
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
      return FailedBy(errno, true);
    }
    done += static_cast<std::size_t>(n);
  }
  return Result<>::Ok();
}

Result<> OutputFile::Flush() {
  if (::fsync(Descriptor(handle_)) == 0) return Result<>::Ok();
  return FailedBy(errno, /*file_stands=*/true);
}

Result<> OutputFile::Truncate(std::size_t size) {
  if (::ftruncate(Descriptor(handle_), static_cast<off_t>(size)) == 0) return Result<>::Ok();
  return FailedBy(errno, true);
}

Result<> OutputFile::Close() {
  const int fd = Descriptor(std::exchange(handle_, -1));
  // After EINTR the descriptor is closed all the same on Linux; it is no failure.
  if (::close(fd) == 0 || errno == EINTR) return Result<>::Ok();
  return FailedBy(errno, true);
}

}  // namespace kelvane::platform
