#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "platform/output_directory.h"

namespace kelvane::platform {
namespace {

// The first stop request and the signal that made it; set only by the handler.
volatile std::sig_atomic_t g_stop = 0;  // a Stop value
volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnStopSignal(int signal) {
  if (g_stop != 0) return;
  g_signal = signal;
  g_stop = static_cast<std::sig_atomic_t>(signal == SIGINT ? Stop::kBreak : Stop::kTerminate);
}

bool StopPending() { return g_stop != 0; }

// How long a wait for a pipe, FIFO or terminal lasts before the stop request is looked at
// again, milliseconds: a signal that comes just before a blocking call would otherwise go
// unseen until the call returns.
constexpr int kStopPollMs = 100;

// Waits until fd is ready for events, or a stop request arrives (false).
bool WaitReady(int fd, short events) {
  for (;;) {
    if (StopPending()) return false;
    pollfd p{fd, events, 0};
    int n = ::poll(&p, 1, kStopPollMs);
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return true;  // let the call itself report the failure
  }
}

std::string Reason(int error) { return std::strerror(error); }

IoResult Failed(int error) { return {Status::kFailed, 0, Reason(error)}; }

FileId IdentityOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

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

FileFailure FailureOf(int error) { return {ScopeOf(error), Reason(error)}; }

int Descriptor(std::intptr_t handle) { return static_cast<int>(handle); }

// Reads from a descriptor that may block; a stop request ends the wait.
IoResult ReadBlocking(int fd, char* data, std::size_t size, bool may_block) {
  for (;;) {
    if (may_block && !WaitReady(fd, POLLIN)) return {Status::kInterrupted, 0, {}};
    ssize_t n = ::read(fd, data, std::min<std::size_t>(size, SSIZE_MAX));
    if (n > 0) return {Status::kOk, static_cast<std::size_t>(n), {}};
    if (n == 0) return {Status::kEnd, 0, {}};
    if (errno == EINTR) {
      if (StopPending()) return {Status::kInterrupted, 0, {}};
      continue;
    }
    if (errno == EAGAIN) continue;
    return Failed(errno);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Process

std::vector<std::string> Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

void OpenClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void CatchStopSignals() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no SA_RESTART: a blocked call returns with EINTR
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &stop, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A file-size limit then fails the write with EFBIG, which the ELM writer reports and
  // cleans up after, instead of killing the process with a partial file left behind.
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

bool StopRequested() { return StopPending(); }

Stop TakeStop() {
  const Stop stop = static_cast<Stop>(g_stop);
  g_stop = 0;
  return stop;
}

void EndByTerminationSignal() {
  int signal = g_signal != 0 ? static_cast<int>(g_signal) : SIGTERM;
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

// ---------------------------------------------------------------------------------------
// Standard streams

bool IsTerminal(int stream) { return ::isatty(stream) == 1; }

IoResult ReadStream(int stream, char* data, std::size_t size) {
  return ReadBlocking(stream, data, size, /*may_block=*/true);
}

IoResult WriteStream(int stream, const char* data, std::size_t size, bool wait) {
  std::size_t done = 0;
  while (done < size) {
    std::size_t chunk = size - done;
    if (!wait || StopPending()) {
      // Ready for writing means room for PIPE_BUF bytes, so such a write does not wait.
      pollfd p{stream, POLLOUT, 0};
      if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) {
        return {Status::kInterrupted, done, {}};
      }
      chunk = std::min<std::size_t>(chunk, PIPE_BUF);
    }
    ssize_t n = ::write(stream, data + done, std::min<std::size_t>(chunk, SSIZE_MAX));
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      IoResult failed = Failed(errno);
      failed.size = done;
      return failed;
    }
  }
  return {Status::kOk, done, {}};
}

// ---------------------------------------------------------------------------------------
// Input files

InputFile::Opened InputFile::Open(const std::string& path) {
  int fd;
  for (;;) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0 || errno != EINTR) break;
    if (StopPending()) return {Status::kInterrupted, nullptr, {}};
  }
  if (fd < 0) return {Status::kFailed, nullptr, Reason(errno)};
  return OpenedOn(fd);
}

InputFile::Opened InputFile::OpenStandardInput() {
  int fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return {Status::kFailed, nullptr, Reason(errno)};
  return OpenedOn(fd);
}

InputFile::Opened InputFile::OpenedOn(std::intptr_t handle) {
  const int fd = Descriptor(handle);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    return {Status::kFailed, nullptr, Reason(error)};
  }
  // A regular file read from elsewhere than its start (standard input after another
  // reader) is read on as a stream: its size and a rewind would be wrong.
  const bool regular = S_ISREG(st.st_mode) && ::lseek(fd, 0, SEEK_CUR) == 0;
  const std::uint64_t size = regular ? static_cast<std::uint64_t>(st.st_size) : 0;
  return {Status::kOk, std::unique_ptr<InputFile>(new InputFile(fd, regular, IdentityOf(st), size)),
          {}};
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      regular_(other.regular_),
      id_(other.id_),
      size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  std::swap(handle_, other.handle_);
  regular_ = other.regular_;
  id_ = other.id_;
  size_ = other.size_;
  return *this;
}

InputFile::~InputFile() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

IoResult InputFile::Read(char* data, std::size_t size) {
  return ReadBlocking(Descriptor(handle_), data, size, !regular_);
}

bool InputFile::Rewind(std::string& reason) {
  if (::lseek(Descriptor(handle_), 0, SEEK_SET) == 0) return true;
  reason = Reason(errno);
  return false;
}

// ---------------------------------------------------------------------------------------
// The output directory

OutputDirectory::Opened OutputDirectory::Open(const std::string& path) {
  const char* name = path.empty() ? "." : path.c_str();
  int fd = ::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return {Status::kFailed, nullptr, false, Reason(errno)};
  // An advisory lock on the directory itself: the system drops it with the process.
  int locked;
  do {
    locked = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked != 0) {
    const int error = errno;
    ::close(fd);
    return {Status::kFailed, nullptr, error == EWOULDBLOCK, Reason(error)};
  }
  return {Status::kOk, std::unique_ptr<OutputDirectory>(new OutputDirectory(fd, path)), false,
          {}};
}

OutputDirectory::OutputDirectory(OutputDirectory&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)), path_(std::move(other.path_)) {}

OutputDirectory& OutputDirectory::operator=(OutputDirectory&& other) noexcept {
  std::swap(handle_, other.handle_);
  std::swap(path_, other.path_);
  return *this;
}

OutputDirectory::~OutputDirectory() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

bool OutputDirectory::IgnoresLetterCase() {
  const std::string lower = ".kelvane-case-probe-" + std::to_string(::getpid());
  std::string upper = lower;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; });
  const int dir = Descriptor(handle_);
  int fd = ::openat(dir, lower.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat made, folded;
  bool same = ::fstat(fd, &made) == 0 &&
              ::fstatat(dir, upper.c_str(), &folded, AT_SYMLINK_NOFOLLOW) == 0 &&
              IdentityOf(made) == IdentityOf(folded);
  ::close(fd);
  ::unlinkat(dir, lower.c_str(), 0);
  return same;
}

bool OutputDirectory::IdOf(std::string_view name, FileId& id) const {
  struct stat st;
  if (::fstatat(Descriptor(handle_), std::string(name).c_str(), &st, 0) != 0) return false;
  id = IdentityOf(st);
  return true;
}

std::unique_ptr<OutputFile> OutputDirectory::OpenForWriting(std::string_view name,
                                                            Refusal& refusal,
                                                            FileFailure& failure,
                                                            bool& created) {
  const std::string path(name);
  int fd = -1;
  created = false;
  if (expect_new_) {
    fd = ::openat(Descriptor(handle_), path.c_str(),
                  O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    created = fd >= 0;
    expect_new_ = created || errno != EEXIST;
  }
  // O_NONBLOCK: a FIFO in the file's place must not wait for a reader.
  if (fd < 0 && !expect_new_) {
    fd = ::openat(Descriptor(handle_), path.c_str(),
                  O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  }
  if (fd < 0) {
    const int error = errno;
    refusal = error == ELOOP ? Refusal::kLink : error == EISDIR ? Refusal::kDirectory
                                                                 : Refusal::kFailed;
    failure = FailureOf(error);
    // No permission on the file itself, which exists: a failure of the one name.
    if ((error == EACCES || error == EPERM) &&
        ::faccessat(Descriptor(handle_), path.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0) {
      failure.scope = Scope::kName;
    }
    return nullptr;
  }
  refusal = Refusal::kNone;
  return std::unique_ptr<OutputFile>(new OutputFile(fd));
}

std::unique_ptr<OutputFile> OutputDirectory::CreateNew(std::string_view name,
                                                       FileFailure& failure) {
  int fd = ::openat(Descriptor(handle_), std::string(name).c_str(),
                    O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    failure = FailureOf(errno);
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(fd));
}

bool OutputDirectory::Replace(std::string_view from, std::string_view to, FileFailure& failure) {
  const int dir = Descriptor(handle_);
  if (::renameat(dir, std::string(from).c_str(), dir, std::string(to).c_str()) == 0) return true;
  failure = FailureOf(errno);
  return false;
}

bool OutputDirectory::Remove(std::string_view name) {
  return ::unlinkat(Descriptor(handle_), std::string(name).c_str(), 0) == 0;
}

// ---------------------------------------------------------------------------------------
// Files of the output directory

OutputFile::~OutputFile() {
  if (handle_ >= 0) ::close(Descriptor(handle_));
}

bool OutputFile::Examine(Info& info) const {
  struct stat st;
  if (::fstat(Descriptor(handle_), &st) != 0) return false;
  info = {S_ISREG(st.st_mode), IdentityOf(st), static_cast<std::uint64_t>(st.st_size)};
  return true;
}

std::ptrdiff_t OutputFile::ReadStart(char* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::pread(Descriptor(handle_), data, size, 0);
    if (n >= 0 || errno != EINTR) return n;
  }
}

bool OutputFile::WriteStart(const char* data, std::size_t size, FileFailure& failure) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pwrite(Descriptor(handle_), data + done, size - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = FailureOf(errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Truncate(std::size_t size, FileFailure& failure) {
  if (::ftruncate(Descriptor(handle_), static_cast<off_t>(size)) == 0) return true;
  failure = FailureOf(errno);
  return false;
}

bool OutputFile::Close(FileFailure& failure) {
  const int fd = Descriptor(std::exchange(handle_, -1));
  // After EINTR the descriptor is closed all the same on Linux; it is no failure.
  if (::close(fd) == 0 || errno == EINTR) return true;
  failure = FailureOf(errno);
  return false;
}

}  // namespace kelvane::platform
