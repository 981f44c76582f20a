#include "text/console.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>

#include "text/program_end.h"
#include "text/write_all.h"

namespace kelvane {
namespace {

// Set by the SIGINT handler, acted on at the next console read or write.
volatile std::sig_atomic_t g_keyboard_break = 0;

extern "C" void OnKeyboardBreak(int) { g_keyboard_break = 1; }

// How long output to a terminal may wait in the buffer, nanoseconds (0.1 s).
constexpr long long kTerminalFlushNs = 100'000'000;

// Bytes asked for per read of the console input.
constexpr std::size_t kInputBlock = 4096;

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Console::Console(int in_fd, int out_fd, int err_fd)
    : in_fd_(in_fd), out_fd_(out_fd), err_fd_(err_fd), out_is_terminal_(::isatty(out_fd) == 1) {
  out_.reserve(kOutBufferSize);
}

Console::~Console() {
  try {
    Flush();
  } catch (const ProgramEnd&) {
    // The write failure has been reported; a destructor cannot end the program.
  }
}

void Console::CatchKeyboardBreak() {
  struct sigaction action {};
  action.sa_handler = OnKeyboardBreak;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  ::sigaction(SIGINT, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
  // A file-size limit then fails the write with EFBIG, which the ELM writer reports and
  // cleans up after, instead of killing the process with a partial file left behind.
  ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void Console::Write(std::string_view text) {
  CheckBreak();
  Put(text.data(), text.size());
}

void Console::WriteLine(std::string_view text) {
  CheckBreak();
  out_.append(text);
  Put("\n", 1);
}

void Console::WriteBytes(const char* data, std::size_t size) {
  CheckBreak();
  Put(data, size);
}

void Console::Put(const char* data, std::size_t size) {
  out_.append(data, size);
  if (out_.size() >= kOutBufferSize) {
    Flush();
  } else if (out_is_terminal_ && MonotonicNs() - last_flush_ns_ >= kTerminalFlushNs) {
    Flush();
  }
}

void Console::Flush() {
  if (out_.empty()) return;
  bool written = WriteAll(out_fd_, out_.data(), out_.size());
  int error = errno;
  out_.clear();
  if (out_is_terminal_) last_flush_ns_ = MonotonicNs();
  if (!written) {
    std::string message = " Error writing to standard output: ";
    message += std::strerror(error);
    message += '\n';
    WriteAll(err_fd_, message.data(), message.size());
    EndProgram(kExitFailure);
  }
}

void Console::Warn(std::string_view message) {
  Flush();
  std::string line(message);
  line += '\n';
  WriteAll(err_fd_, line.data(), line.size());
}

void Console::CheckBreak() {
  if (g_keyboard_break == 0) return;
  g_keyboard_break = 0;
  out_.append("^C\n");
  Flush();
  EndProgram(kExitBreak);
}

void Console::FillInput() {
  char block[kInputBlock];
  for (;;) {
    ssize_t n = ::read(in_fd_, block, sizeof block);
    if (n > 0) {
      in_.assign(block, static_cast<std::size_t>(n));
      in_pos_ = 0;
      return;
    }
    if (n < 0 && errno == EINTR) {
      CheckBreak();
      continue;
    }
    // The end of the input, or an input that cannot be read: no more answers either way.
    in_ended_ = true;
    return;
  }
}

std::size_t Console::ReadAnswerInto(char* out, std::size_t n) {
  CheckBreak();
  Flush();
  if (n > kMaxAnswer) n = kMaxAnswer;
  std::size_t taken = 0;
  bool line_begun = false;
  for (;;) {
    if (in_pos_ == in_.size()) {
      if (!in_ended_) FillInput();
      if (in_pos_ == in_.size()) {
        if (line_begun) return taken;
        Warn(" No answer: the console input has ended.");
        EndProgram(kExitFailure);
      }
    }
    char c = in_[in_pos_++];
    if (skip_lf_) {
      skip_lf_ = false;
      if (c == '\n') continue;
    }
    line_begun = true;
    if (c == '\r') {
      // An LF may follow in a later read; it is dropped then, so the answer is not held up.
      skip_lf_ = true;
      return taken;
    }
    if (c == '\n') return taken;
    if (taken < n) out[taken++] = c;
  }
}

}  // namespace kelvane
