#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>

#include "platform/system_posix.h"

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

// Gives signal its default action and unblocks it.
void RestoreDefaultAction(int signal) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal, &standard, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv, std::span<const std::string_view>) {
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

// ---------------------------------------------------------------------------------------
// Stop requests

void CatchStopSignals() {
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = 0;  // no SA_RESTART: a blocked call returns with EINTR
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &stop, nullptr);

  // A closed pipe on standard output ends the process quietly by its default action, also
  // when the parent left SIGPIPE ignored or blocked.
  RestoreDefaultAction(SIGPIPE);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // A file-size limit then fails the write with EFBIG, which the ELM writer reports and
  // cleans up after, instead of killing the process with a partial file left behind.
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void LeaveStopSignalsToMainThread() {
  sigset_t stops;
  sigemptyset(&stops);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
  ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

bool StopRequested() { return g_stop != 0; }

Stop TakeStop() {
  const Stop stop = static_cast<Stop>(g_stop);
  g_stop = 0;
  return stop;
}

namespace {

// Ends the process by signal with its default action.
[[noreturn]] void EndBySignal(int signal) {
  RestoreDefaultAction(signal);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace

void EndByStop(Stop stop) {
  if (stop == Stop::kBreak) EndBySignal(SIGINT);
  EndBySignal(g_signal != 0 && g_signal != SIGINT ? static_cast<int>(g_signal) : SIGTERM);
}

void EndByClosedPipe() { EndBySignal(SIGPIPE); }

// ---------------------------------------------------------------------------------------
// Standard streams

std::string FullPath(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::string directory(PATH_MAX, '\0');
  if (::getcwd(directory.data(), directory.size()) == nullptr) return path;
  directory.resize(directory.find('\0'));
  if (path.empty() || path == ".") return directory;
  return directory + (directory.ends_with('/') ? "" : "/") + path;
}

bool HasConsoleOfItsOwn() { return false; }

bool IsTerminal(int stream) { return ::isatty(stream) == 1; }

bool TerminalShowsControlKeys(int stream) {
  termios mode{};
  if (::tcgetattr(stream, &mode) != 0) return false;
  const tcflag_t shown = ECHO | ECHOCTL | ISIG;
  return (mode.c_lflag & shown) == shown;
}

std::size_t TerminalColumns(int stream) {
  winsize size{};
  if (::ioctl(stream, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

Result<std::size_t> ReadStream(int stream, char* data, std::size_t size) {
  return posix::ReadWaiting(stream, data, size, /*may_block=*/true);
}

Result<std::size_t> WriteStream(int stream, const char* data, std::size_t size, bool wait) {
  using Bytes = Result<std::size_t>;
  std::size_t done = 0;
  while (done < size) {
    std::size_t chunk = size - done;
    if (!wait || StopRequested()) {
      // Ready for writing means room for PIPE_BUF bytes, so such a write does not wait.
      pollfd p{stream, POLLOUT, 0};
      if (::poll(&p, 1, 0) != 1 || (p.revents & POLLOUT) == 0) return Bytes::Interrupted(done);
      chunk = std::min<std::size_t>(chunk, PIPE_BUF);
    }
    ssize_t n = ::write(stream, data + done, std::min<std::size_t>(chunk, SSIZE_MAX));
    if (n >= 0) {
      done += static_cast<std::size_t>(n);
    } else if (errno != EINTR) {
      return Bytes::Failed(posix::Reason(errno), Scope::kName,
                           errno == EPIPE ? Refusal::kClosedPipe : Refusal::kNone, done);
    }
  }
  return Bytes::Ok(done);
}

}  // namespace kelvane::platform
