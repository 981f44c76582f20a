#pragma once
// A command run in a session of its own on a pseudo-terminal in the mode a user's terminal
// has (typed keys echoed, control keys shown as "^C" and turned into signals for the
// foreground processes, LF shown as CR LF): the terminal a shell runs a loop on, for
// tests of what a key such as Ctrl-C does to a command and to the shell around it. POSIX
// systems only.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testkit {

class TerminalSession {
 public:
  // Starts command (searched in PATH) in the directory cwd, in a new session whose
  // controlling terminal is a new pseudo-terminal, which is also its three standard
  // streams. Throws std::runtime_error when it cannot be started.
  TerminalSession(const std::vector<std::string>& command, const std::string& cwd);
  // Ends the session's processes that are still running (SIGKILL) and waits for them.
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Types keys at the terminal as they are ("\x03" is Ctrl-C).
  void Type(std::string_view keys);

  // Reads what the terminal shows until it has shown text, at most timeout_ms
  // milliseconds. Returns whether it has.
  bool WaitToShow(std::string_view text, int timeout_ms);

  // Waits at most timeout_ms milliseconds for the command to end, reading what the
  // terminal shows meanwhile. Returns its exit status (128 + n for one ended by signal
  // n), nothing when it still runs.
  std::optional<int> WaitForEnd(int timeout_ms);

  // Everything the terminal has shown so far.
  const std::string& shown() const { return shown_; }

 private:
  // Reads what has come, waiting at most wait_ms milliseconds for the first bytes.
  void ReadShown(int wait_ms);

  int near_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string shown_;
};

}  // namespace kelvane::testkit
