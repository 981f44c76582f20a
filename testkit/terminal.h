#pragma once
// A pseudo-terminal for tests: its far end is what a program is given as a standard
// stream that is a terminal; at the near end the test types answers and reads back what
// the terminal shows. Line mode, without echo, and output shown as written (no CR is
// added before LF), so that what a test reads back is the program's bytes.

#include <string>
#include <string_view>

namespace kelvane::testkit {

class Terminal {
 public:
  // A terminal columns characters wide (0: one that does not tell its width).
  // Throws std::runtime_error when the system gives no pseudo-terminal.
  explicit Terminal(int columns = 0);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // The far end's descriptor, open while the object lives or until CloseFarEnd.
  int far_end() const { return far_; }
  // Closes this process's far end, once a started program holds its own: the near end
  // then reads the end of what is shown when the program has closed it too.
  void CloseFarEnd();

  // Types text, then the key that ends the input (Ctrl-D at the start of a line), so
  // that a read at the far end finds the end after the last line. text is at most a few
  // thousand bytes: the terminal holds typed lines until they are read.
  void Type(std::string_view text);

  // What the terminal has shown since the last call: read until nothing has come for
  // quiet_ms milliseconds, or until the far end is closed everywhere.
  std::string Shown(int quiet_ms = 200);

 private:
  int near_ = -1;
  int far_ = -1;
};

}  // namespace kelvane::testkit
