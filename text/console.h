#pragma once
// The console: progress lines, prompts and messages out, typed answers in.
//
// Output to standard output is buffered and flushed before every read of an answer, at a
// warning and at the end of the run, so prompts, messages and ELM lines sent to standard
// output appear in the order the program wrote them. At a terminal the buffer is also
// flushed when a tenth of a second has passed since the last flush; to a file or a pipe it
// is flushed only when full.
//
// At a terminal the text written is shown with each byte 0-31 and 127 as \xHH (an
// escape sequence in an input's names would otherwise act there), but the console's own
// line ends: those of WriteLine and Warn, the CR LF that ends the bytes of WriteBytes and
// the carriage returns of the status line. A file or a pipe gets the exact bytes.
//
// A stop request is acted on at the next console read or write, also while one waits for
// an answer or for room in a full pipe (ActOnStop). A write failure of standard output (a
// full disk) ends the run (ConversionEnd, text/run_end.h); a pipe whose reader has gone
// ends it quietly (StandardOutputClosed).

#include <cstddef>
#include <string>
#include <string_view>

#include "text/short_string.h"

namespace kelvane {
namespace platform {
enum class Stop;
}

class Console {
 public:
  // The most characters of a typed line that an answer takes.
  static constexpr std::size_t kMaxAnswer = 126;
  // Bytes of output held before they are written.
  static constexpr std::size_t kOutBufferSize = 64 * 1024;

  // A console on the given descriptors; the process's own is Console(0, 1, 2).
  Console(int in_fd, int out_fd, int err_fd);
  ~Console();  // flushes; a write failure then is reported on standard error
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Writes text without a line end.
  void Write(std::string_view text);
  // Writes text and a line end.
  void WriteLine(std::string_view text = {});
  // Writes raw bytes (an ELM line with its CR LF) in order with everything else.
  void WriteBytes(const char* data, std::size_t size);

  // Reads one typed line: at most 126 characters of it are taken, the rest of the line is
  // discarded, and answer receives the first n of them. CR LF, CR or LF ends the line;
  // Ctrl-Z is an ordinary character. Standard output is flushed first, so the prompt
  // shows. A last line without a line end still counts as an answer.
  // At the end of the input the run ends: ConversionEnd, kRunEnds, "kelvane: standard
  // input: no answer: the console input has ended".
  template <std::size_t Max>
  void ReadAnswer(ShortString<Max>& answer, std::size_t n = Max);

  // Whether the answers are typed at a terminal (standard input is one) rather than read
  // from a file or a pipe, where a refused answer cannot be typed again.
  bool AnswersTyped() const { return in_is_terminal_; }

  // A message the user must see: flushes standard output first, then writes message and
  // a line end to standard error. Does not act on a keyboard break, so it is safe in a
  // handler that reports a failure.
  void Warn(std::string_view message);
  // How many messages Warn has written so far.
  int warnings() const { return warnings_; }
  // A line that tells what the run did (a file written, pruned: -v), written as Warn
  // writes a message but not counted among the warnings.
  void Note(std::string_view line);

  // The status line: one line on standard error, drawn over itself with a carriage
  // return, for a run whose progress would otherwise go unseen. It is used when standard
  // error is a terminal and standard output is not, or with quiet (no progress lines on
  // standard output) whatever standard output is. Anything else written to that terminal
  // (a warning, a prompt, output when standard output is the same terminal) clears it
  // first; the next ShowStatus draws it again.
  void UseStatusLine(bool quiet);
  bool StatusLineUsed() const { return status_used_; }
  // Draws text as the status line, when it is used, cut one character short of the
  // terminal's width (kStatusWidth when the terminal does not tell it), so it never wraps.
  void ShowStatus(std::string_view text);
  // Removes the status line from the terminal, when one is shown.
  void ClearStatus();

  // The columns of a terminal that does not tell its width: the narrowest usual one.
  static constexpr std::size_t kDefaultColumns = 80;
  // The most characters of a status line there: one short of the width.
  static constexpr std::size_t kStatusWidth = kDefaultColumns - 1;

  // Writes the buffered output now. Does not act on a stop request. A write failure ends
  // the run: ConversionEnd, kRunEnds, "kelvane: standard output: can not write:
  // <reason>"; a pipe whose reader has gone, StandardOutputClosed.
  void Flush();

  // Ends the run for the stop request that has arrived, if one has: throws RunStopped.
  void ActOnStop();

  // The run's last words after RunStopped: takes the stop request, clears the status
  // line and writes the output so far and, for a keyboard break, "^C" and a line end, as
  // far as they can be written without waiting.
  // Returns: the request taken (platform::TakeStop).
  // Notes: 1. A write failure of standard output meanwhile is reported on standard error
  //           and changes nothing: the request decides how the run ends.
  //        2. "^C" shows once: a terminal that shows control keys itself
  //           (platform::TerminalShowsControlKeys) has shown it where the key was typed,
  //           so standard output there gets only the line end. When the status line is
  //           up, the terminal's "^C" stands after it; it is cleared with the status line
  //           and "^C" is written where the status line stood.
  platform::Stop EndAtStop();

 private:
  std::size_t ReadAnswerInto(char* out, std::size_t n);
  // Writes out_ and empties it; false when a stop request cut the write short. A write
  // failure throws ConversionEnd.
  bool WriteOut(bool wait);
  // Appends text to the output, as a terminal is to show it when it is one (AppendShown).
  void Append(std::string_view text);
  // Appends the console's own bytes (a line end) as they are, then flushes when the
  // buffer is full or a terminal has waited long enough.
  void Put(std::string_view own);
  void FillInput();

  // Writes bytes to standard error, the status line cleared first.
  void WriteErr(std::string_view bytes, bool wait);

  int in_fd_, out_fd_, err_fd_;
  bool in_is_terminal_;
  bool out_is_terminal_;
  bool err_is_terminal_;
  bool out_shows_keys_;  // a terminal that shows "^C" itself
  bool err_shows_keys_;
  bool status_used_ = false;
  int warnings_ = 0;
  std::size_t status_shown_ = 0;  // characters of the status line on the terminal
  long long last_flush_ns_ = 0;
  std::string out_;
  std::string in_;          // bytes read ahead from the input
  std::size_t in_pos_ = 0;
  bool in_ended_ = false;
  bool skip_lf_ = false;    // the last answer ended with CR: an LF next belongs to it
};

template <std::size_t Max>
void Console::ReadAnswer(ShortString<Max>& answer, std::size_t n) {
  char chars[kMaxLine];
  std::size_t taken = ReadAnswerInto(chars, n < Max ? n : Max);
  answer.assign(std::string_view(chars, taken));
}

}  // namespace kelvane
