#pragma once
// A console for tests: its input is a given text, its output and its errors go to files
// that the test can read back at any time.

#include <memory>
#include <string>
#include <string_view>

#include "text/console.h"
#include "testkit/anonymous_file.h"
#include "testkit/terminal.h"

namespace kelvane::testkit {

class CapturedConsole {
 public:
  // Where the error stream goes: a file of its own, or the output file (as with 2>&1),
  // so that the order of output and messages can be checked.
  enum class Errors { kSeparate, kIntoOut };

  // Where the answers come from: a file (as from a pipe or a redirection), or a
  // terminal they are typed at.
  enum class Answers { kFromFile, kTyped };

  // A console whose input holds input (an empty input has ended at once).
  explicit CapturedConsole(std::string_view input = {}, Errors errors = Errors::kSeparate,
                           Answers answers = Answers::kFromFile);

  Console& console() { return console_; }
  operator Console&() { return console_; }  // NOLINT: passes where a Console& is wanted

  // What was written to standard output so far; flushes the console first.
  std::string Out();
  // What was written to standard error so far (the same as Out() with Errors::kIntoOut).
  std::string Err();
  // What has reached the output file, without flushing: shows when the console flushes.
  std::string OutWritten() const { return out_.Contents(); }

 private:
  bool merged_;
  std::unique_ptr<Terminal> terminal_;  // for typed answers
  AnonymousFile in_;
  AnonymousFile out_;
  AnonymousFile err_;
  Console console_;
};

}  // namespace kelvane::testkit
