/*
 * Runs a command as the leader of a new session on a pseudo-terminal, so a test can type to it,
 * watch its output and collect its exit status. WaitToShow and WaitForEnd both drain the terminal
 * through ReadShown into shown_, which only grows. status_ stays empty until waitpid has reaped
 * the child, and it tells the destructor whether there is still a process to kill.
 */
#include "testkit/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelvane::testkit {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("terminal session: cannot ") + what + ": " +
                           std::strerror(errno));
}

using Clock = std::chrono::steady_clock;

int MsLeft(Clock::time_point deadline) {
  // The cast truncates: with 0.9 ms left the result is 0, which callers take as the deadline
  // reached.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

TerminalSession::TerminalSession(const std::vector<std::string>& command,
                                 const std::string& cwd) {
  if (command.empty()) throw std::runtime_error("terminal session: no command");
  near_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (near_ < 0 || ::grantpt(near_) != 0 || ::unlockpt(near_) != 0) Fail("open a pseudo-terminal");
  // The name and argv are prepared before the fork because allocating memory in the child is not
  // safe when other threads exist. argv points into command's strings.
  const std::string far_name = ::ptsname(near_);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Only calls that are safe after fork: the new session takes the terminal it opens
    // first as its controlling terminal.
    ::setsid();
    const int far = ::open(far_name.c_str(), O_RDWR);
    // The child cannot throw to the caller: a failed setup shows as exit status 126, a failed exec
    // as 127.
    if (far < 0 || ::ioctl(far, TIOCSCTTY, 0) != 0) ::_exit(126);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(far, fd);
    // A far that is itself 0, 1 or 2 must stay open as a standard stream.
    if (far > 2) ::close(far);
    // Blocked and ignored signals survive exec, so without this reset a command could inherit
    // deafness to Ctrl-C from the test runner.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int signal : {SIGINT, SIGPIPE, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
}

TerminalSession::~TerminalSession() {
  // Once setsid has run, the child leads a process group numbered pid_, which the first kill
  // reaches; the second covers a child not yet that far. After reaping, the number may belong to
  // another process, so nothing is sent.
  if (!status_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    int wait_status;
    while (::waitpid(pid_, &wait_status, 0) < 0 && errno == EINTR) {
    }
  }
  if (near_ >= 0) ::close(near_);
}

void TerminalSession::Type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = ::write(near_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("type");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void TerminalSession::ReadShown(int wait_ms) {
  for (;;) {
    pollfd p{near_, POLLIN, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready != 1) return;
    char block[4096];
    const ssize_t n = ::read(near_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // EIO: every far end is closed
    shown_.append(block, static_cast<std::size_t>(n));
    // Only the first bytes are waited for; later rounds take what is already there.
    wait_ms = 0;
  }
}

bool TerminalSession::WaitToShow(std::string_view text, int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    ReadShown(std::min(20, MsLeft(deadline)));
    // The search covers all output since the start, so text from an earlier step matches at once.
    if (shown_.find(text) != std::string::npos) return true;
    if (MsLeft(deadline) == 0) return false;
  }
}

std::optional<int> TerminalSession::WaitForEnd(int timeout_ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!status_) {
    // Reading between the checks keeps a full terminal buffer from blocking the command before it
    // can end.
    ReadShown(std::min(20, MsLeft(deadline)));
    int wait_status = 0;
    const pid_t ended = ::waitpid(pid_, &wait_status, WNOHANG);
    if (ended == pid_) {
      // A command ended by SIGINT (2) gives 130.
      status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    } else if (MsLeft(deadline) == 0) {
      return std::nullopt;
    }
  }
  // Output written just before the end may still be unread, so it is collected once more.
  ReadShown(20);
  return status_;
}

}  // namespace kelvane::testkit
