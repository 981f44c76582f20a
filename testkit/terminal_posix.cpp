/*
 * Holds both ends of a pseudo-terminal whose far end passes bytes on without echo, signal keys or
 * output processing. What Type writes to near_ is read at the far end, and Shown drains from near_
 * what was written there. While far_ is open in this process, Shown can finish only by a quiet
 * spell, not by the end of the output.
 */
#include "testkit/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kelvane::testkit {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("terminal: cannot ") + what + ": " + std::strerror(errno));
}

}  // namespace

Terminal::Terminal(int columns) {
  near_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (near_ < 0 || ::grantpt(near_) != 0 || ::unlockpt(near_) != 0) Fail("open a pseudo-terminal");
  far_ = ::open(::ptsname(near_), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far_ < 0) Fail("open the far end");
  termios mode;
  if (::tcgetattr(far_, &mode) != 0) Fail("read the terminal mode");
  // ICANON is left alone because Type needs line mode for Ctrl-D to mean end of input.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ISIG);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (::tcsetattr(far_, TCSANOW, &mode) != 0) Fail("set the terminal mode");
  if (columns > 0) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    if (::ioctl(far_, TIOCSWINSZ, &size) != 0) Fail("set the terminal width");
  }
}

Terminal::~Terminal() {
  CloseFarEnd();
  if (near_ >= 0) ::close(near_);
}

void Terminal::CloseFarEnd() {
  if (far_ >= 0) ::close(far_);
  // The reset makes a second call, such as the destructor's, do nothing instead of closing a
  // reused descriptor number.
  far_ = -1;
}

void Terminal::Type(std::string_view text) {
  std::string keys(text);
  keys += '\x04';
  // Ctrl-D behind an unfinished line only hands that line over; one at a line start gives the
  // reader its end. So "y" is sent with two, "y\n" with one.
  if (!text.empty() && !text.ends_with('\n')) keys += '\x04';  // the first ends the line
  for (std::string_view rest = keys; !rest.empty();) {
    ssize_t n = ::write(near_, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail("type");
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string Terminal::Shown(int quiet_ms) {
  std::string shown;
  for (;;) {
    pollfd p{near_, POLLIN, 0};
    // Each block restarts the wait, so quiet_ms limits the silence, not the total time.
    if (::poll(&p, 1, quiet_ms) != 1) return shown;
    char block[4096];
    ssize_t n = ::read(near_, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return shown;  // EIO: every far end is closed
    shown.append(block, static_cast<std::size_t>(n));
  }
}

}  // namespace kelvane::testkit
