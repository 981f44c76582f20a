#include "text/console.h"

#include <algorithm>
#include <chrono>

#include "platform/process.h"
#include "text/ascii.h"
#include "text/message_line.h"
#include "text/run_end.h"

namespace kelvane {
namespace {

// How long output to a terminal may wait in the buffer, nanoseconds (0.1 s).
constexpr long long kTerminalFlushNs = 100'000'000;

// Bytes asked for per read of the console input.
constexpr std::size_t kInputBlock = 4096;

// The columns that a terminal's own "^C" takes.
constexpr std::size_t kShownBreakWidth = 2;

// Appends text to to as a terminal is to show it: each byte 0-31 and 127 (an escape
// sequence or a carriage return in an input's names would act there) as \xHH.
void AppendShown(std::string& to, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      to.push_back(c);
    } else {
      AppendHexEscape(to, c);
    }
  }
}

// text as it is for a file or a pipe, as AppendShown makes it for a terminal.
std::string Shown(std::string_view text, bool terminal) {
  std::string shown;
  if (terminal) {
    AppendShown(shown, text);
  } else {
    shown = text;
  }
  return shown;
}

long long MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Console::Console(int in_fd, int out_fd, int err_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      err_fd_(err_fd),
      in_is_terminal_(platform::IsTerminal(in_fd)),
      out_is_terminal_(platform::IsTerminal(out_fd)),
      err_is_terminal_(platform::IsTerminal(err_fd)),
      out_shows_keys_(platform::TerminalShowsControlKeys(out_fd)),
      err_shows_keys_(platform::TerminalShowsControlKeys(err_fd)) {
  out_.reserve(kOutBufferSize);
}

Console::~Console() {
  try {
    ClearStatus();
    Flush();
  } catch (const ConversionEnd& failed) {
    // A destructor cannot end the run; the failure is still told.
    WriteErr(std::string(failed.what()) + '\n', /*wait=*/true);
  } catch (const StandardOutputClosed&) {
    // Nobody reads on: nothing to tell.
  }
}

void Console::Write(std::string_view text) {
  ActOnStop();
  Append(text);
  Put({});
}

void Console::WriteLine(std::string_view text) {
  ActOnStop();
  Append(text);
  Put("\n");
}

void Console::WriteBytes(const char* data, std::size_t size) {
  ActOnStop();
  std::string_view bytes(data, size);
  // The line end of an ELM line is the console's own; what stands before it is input text.
  const bool line_end = bytes.ends_with("\r\n");
  if (line_end) bytes.remove_suffix(2);
  Append(bytes);
  Put(line_end ? "\r\n" : "");
}

void Console::Append(std::string_view text) {
  if (out_is_terminal_) {
    AppendShown(out_, text);
  } else {
    out_.append(text);
  }
}

void Console::Put(std::string_view own) {
  out_.append(own);
  if (out_.size() >= kOutBufferSize) {
    Flush();
  } else if (out_is_terminal_ && MonotonicNs() - last_flush_ns_ >= kTerminalFlushNs) {
    Flush();
  }
}

bool Console::WriteOut(bool wait) {
  if (out_.empty()) return true;
  // Output to the terminal that shows the status line would be mixed into it.
  if (out_is_terminal_ && status_shown_ > 0) ClearStatus();
  const platform::Result<std::size_t> written =
      platform::WriteStream(out_fd_, out_.data(), out_.size(), wait);
  out_.clear();
  if (out_is_terminal_) last_flush_ns_ = MonotonicNs();
  if (written.status == platform::Status::kFailed) {
    if (written.refusal == platform::Refusal::kClosedPipe) throw StandardOutputClosed{};
    throw ConversionEnd(EndReach::kRunEnds,
                        MessageLine("standard output", "can not write", written.reason));
  }
  return written.ok();
}

void Console::Flush() {
  // A write cut short by a stop request is finished by ActOnStop, at the caller's next
  // console call or at the program entry.
  WriteOut(/*wait=*/true);
}

void Console::Warn(std::string_view message) {
  ++warnings_;
  Note(message);
}

void Console::Note(std::string_view message) {
  Flush();
  std::string line = Shown(message, err_is_terminal_);
  line += '\n';
  WriteErr(line, /*wait=*/true);
}

void Console::WriteErr(std::string_view bytes, bool wait) {
  if (status_shown_ > 0) {
    std::string cleared = '\r' + std::string(status_shown_, ' ') + '\r';
    status_shown_ = 0;
    cleared.append(bytes);
    platform::WriteStream(err_fd_, cleared.data(), cleared.size(), wait);
    return;
  }
  platform::WriteStream(err_fd_, bytes.data(), bytes.size(), wait);
}

void Console::UseStatusLine(bool quiet) {
  status_used_ = err_is_terminal_ && (quiet || !out_is_terminal_);
}

void Console::ShowStatus(std::string_view text) {
  if (!status_used_) return;
  // One column short of the width, so that the cursor never wraps to the next line. The
  // width is asked every time: the window may have been resized meanwhile.
  const std::size_t columns = platform::TerminalColumns(err_fd_);
  const std::size_t width = columns > 0 ? columns - 1 : kStatusWidth;
  std::string shown = Shown(text, /*terminal=*/true);
  shown.resize(std::min(shown.size(), width));
  // Output waiting for a terminal that is also standard output goes first.
  if (out_is_terminal_) Flush();
  // A line drawn before at a wider terminal is blanked no further than this width.
  status_shown_ = std::min(status_shown_, width);
  std::string line = '\r' + shown;
  if (shown.size() < status_shown_) line.append(status_shown_ - shown.size(), ' ');
  status_shown_ = std::max(status_shown_, shown.size());
  platform::WriteStream(err_fd_, line.data(), line.size(), /*wait=*/false);
}

void Console::ClearStatus() {
  if (status_shown_ > 0) WriteErr({}, /*wait=*/false);
}

void Console::ActOnStop() {
  if (platform::StopRequested()) throw RunStopped{};
}

platform::Stop Console::EndAtStop() {
  const platform::Stop stop = platform::TakeStop();
  const bool status_was_shown = status_shown_ > 0;
  if (stop == platform::Stop::kBreak) {
    // A terminal that shows control keys has shown "^C" where the key was typed: after the
    // status line, if it is up (cleared with it, so written again), else after the output.
    if (status_was_shown && err_shows_keys_) status_shown_ += kShownBreakWidth;
    ClearStatus();
    if (out_shows_keys_) {
      out_.append(status_was_shown ? "^C\n" : "\n");
    } else {
      out_.append("^C\n");
      if (err_shows_keys_) WriteErr(status_was_shown ? "^C\n" : "\n", /*wait=*/false);
    }
  }
  ClearStatus();
  try {
    WriteOut(/*wait=*/false);
  } catch (const ConversionEnd& failed) {
    // Standard output is gone; the stop still decides how the run ends.
    WriteErr(std::string(failed.what()) + '\n', /*wait=*/false);
  } catch (const StandardOutputClosed&) {
    // Nobody reads on; the stop still decides how the run ends.
  }
  return stop;
}

void Console::FillInput() {
  char block[kInputBlock];
  for (;;) {
    const platform::Result<std::size_t> read = platform::ReadStream(in_fd_, block, sizeof block);
    if (read.ok()) {
      in_.assign(block, read.value);
      in_pos_ = 0;
      return;
    }
    if (read.status == platform::Status::kInterrupted) {
      ActOnStop();
      continue;
    }
    // The end of the input, or an input that cannot be read: no more answers either way.
    in_ended_ = true;
    return;
  }
}

std::size_t Console::ReadAnswerInto(char* out, std::size_t n) {
  ActOnStop();
  Flush();
  if (in_is_terminal_) ClearStatus();  // the answer is typed where the status line stands
  if (n > kMaxAnswer) n = kMaxAnswer;
  std::size_t taken = 0;
  bool line_begun = false;
  for (;;) {
    if (in_pos_ == in_.size()) {
      if (!in_ended_) FillInput();
      if (in_pos_ == in_.size()) {
        if (line_begun) return taken;
        throw ConversionEnd(EndReach::kRunEnds, MessageLine("standard input", "no answer",
                                                             "the console input has ended"));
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
