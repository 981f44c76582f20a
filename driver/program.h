#pragma once
// The program entry, from the command line to the exit status.

#include <string>
#include <vector>

namespace kelvane {
class Console;

// The program entry: the command line (driver/command_line.h) read, then the help text
// of earlier versions (after two empty lines), the usage text, the version, or the
// conversion of every input in turn into one output directory, after two empty lines.
// Given: args, the arguments after the program name.
// Returns the exit status: 0 when every element set met was written (and for the help
// texts and the version), 1 for any failure. After a stop request (Ctrl-C, a termination
// request) and when standard output is a pipe whose reader has gone, the process ends
// here instead (platform::EndByStop, platform::EndByClosedPipe).
// Notes:
//  1. In a console window of its own (started from Explorer), the run ends by waiting for
//     Enter, after naming the output directory (driver/own_window.h).
int RunProgram(const std::vector<std::string>& args, Console& console);
}  // namespace kelvane
