#pragma once

namespace kelvane {
class Console;

// The program entry: the command line (driver/command_line.h) read, then the help text
// of earlier versions (after two empty lines), the usage text, the version, or the
// conversion of every input in turn into one output directory, after two empty lines.
// Returns the exit status: 0 when every element set met was written (and for the help
// texts and the version), 1 for any failure, 255 after a keyboard break.
int RunProgram(int argc, const char* const* argv, Console& console);
}  // namespace kelvane
