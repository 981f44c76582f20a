#pragma once

namespace kelvane {
class Console;

// The program entry: two empty lines, then the help text or one reader run on the file
// named by the first argument (further arguments are ignored). Returns the exit status:
// 0 when every element set met was written (and for the help text), 1 for any failure,
// 255 after a keyboard break.
int RunProgram(int argc, const char* const* argv, Console& console);
}  // namespace kelvane
