/*
 * Runs a program to its end and returns its status with what it wrote to standard output and
 * standard error. Input and outputs are anonymous files rather than pipes, so a child with much
 * output does not block waiting for a reader, and the results are read once it has ended.
 * Redirections and signal settings are gathered in SpawnSetup first and take effect in the child
 * only.
 */
#include "text/testing/run_kelvane.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "text/testing/anonymous_file.h"

extern char** environ;

namespace kelvane::testkit {
namespace {

// The spawn attributes and file actions, released however RunCommand leaves.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

}  // namespace

std::vector<std::string> SplitWords(std::string_view text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    // The run is empty only when blanks reach the end of the text, so no empty word is stored: "a
    // b " gives "a" and "b".
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

RunResult RunCommand(const std::vector<std::string>& command,
                     std::optional<std::string_view> stdin_text, const std::string& cwd) {
  if (command.empty()) throw std::runtime_error("RunCommand: no command");
  std::unique_ptr<AnonymousFile> input;
  if (stdin_text) input = std::make_unique<AnonymousFile>(*stdin_text);
  AnonymousFile out, err;

  SpawnSetup setup;
  if (input) {
    // The copy made by dup2 lacks the close-on-exec flag of the original, so it stays open in the
    // program started.
    posix_spawn_file_actions_adddup2(&setup.actions, input->fd(), STDIN_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  }
  posix_spawn_file_actions_adddup2(&setup.actions, out.fd(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&setup.actions, err.fd(), STDERR_FILENO);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, cwd.c_str());

  // The test process may ignore or block signals (a console test ignores SIGPIPE); the
  // program starts as it would from a shell.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  // Without these flags the two signal sets above would be ignored.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  pid_t pid;
  int rc = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
  if (rc != 0) {
    // posix_spawnp returns the error number itself, so the reason comes from rc and not from
    // errno.
    throw std::runtime_error("cannot run " + command[0] + ": " + std::strerror(rc));
  }
  int wait_status = 0;
  // A wait interrupted by a signal (EINTR) is taken up again, as the child has not been collected
  // yet.
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + command[0] + ": " + std::strerror(errno));
  }
  RunResult result;
  // A program ended by a signal gets 128 plus the signal's number, as in a shell: SIGKILL, 9,
  // gives 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  result.out = out.Contents();
  result.err = err.Contents();
  return result;
}

}  // namespace kelvane::testkit
