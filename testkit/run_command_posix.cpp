#include "testkit/run_kelvane.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "testkit/anonymous_file.h"
#include "testkit/terminal.h"

extern char** environ;

namespace kelvane::testkit {

namespace {

// Starts command with the given descriptors as its standard streams (-1 for standard
// input: /dev/null), in cwd; returns its process id.
pid_t Spawn(const std::vector<std::string>& command, int in, int out, int err,
            const std::string& cwd) {
  if (command.empty()) throw std::runtime_error("RunCommand: no command");
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (in >= 0) {
    posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  // The test process may ignore or block signals (a console test ignores SIGPIPE); the
  // program starts as it would from a shell.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid;
  int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) throw std::runtime_error("cannot run " + command[0] + ": " + std::strerror(error));
  return pid;
}

// The exit status of a process that has ended, 128 + n for one ended by signal n.
int StatusOf(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

RunResult RunCommand(const std::vector<std::string>& command,
                     std::optional<std::string_view> stdin_text, const std::string& cwd) {
  std::optional<AnonymousFile> input;
  if (stdin_text) input.emplace(*stdin_text);
  AnonymousFile out, err;
  const pid_t pid = Spawn(command, input ? input->fd() : -1, out.fd(), err.fd(), cwd);
  int wait_status = 0;
  if (::waitpid(pid, &wait_status, 0) != pid) {
    throw std::runtime_error("cannot wait for " + command[0] + ": " + std::strerror(errno));
  }
  return {StatusOf(wait_status), out.Contents(), err.Contents()};
}

TerminalRun RunOnTerminal(const std::vector<std::string>& command, TerminalStreams on_terminal,
                          std::optional<std::string_view> input, const std::string& cwd,
                          int columns) {
  Terminal terminal(columns);
  std::optional<AnonymousFile> input_file;
  if (on_terminal.in) {
    terminal.Type(input.value_or(""));
  } else if (input) {
    input_file.emplace(*input);
  }
  AnonymousFile out, err;
  const int far = terminal.far_end();
  const pid_t pid = Spawn(command, on_terminal.in ? far : input_file ? input_file->fd() : -1,
                          on_terminal.out ? far : out.fd(), on_terminal.err ? far : err.fd(), cwd);
  terminal.CloseFarEnd();
  // The terminal is read while the program runs: a full terminal would hold it up.
  TerminalRun run;
  int wait_status = 0;
  for (;;) {
    run.shown += terminal.Shown(20);
    const pid_t ended = ::waitpid(pid, &wait_status, WNOHANG);
    if (ended == pid) break;
    if (ended < 0 && errno != EINTR) {
      throw std::runtime_error("cannot wait for " + command[0] + ": " + std::strerror(errno));
    }
  }
  run.shown += terminal.Shown(20);
  run.result = {StatusOf(wait_status), out.Contents(), err.Contents()};
  return run;
}

}  // namespace kelvane::testkit
