// Windows has no pseudo-terminal: a test that needs one skips there, and one made anyway
// says so.

#include <stdexcept>

#include "testkit/terminal.h"

namespace kelvane::testkit {

Terminal::Terminal(int) { throw std::runtime_error("no pseudo-terminal on Windows"); }
Terminal::~Terminal() = default;
void Terminal::CloseFarEnd() {}
void Terminal::Type(std::string_view) {}
std::string Terminal::Shown(int) { return {}; }

}  // namespace kelvane::testkit
