#pragma once
// Ending the program from deep inside a conversion.
//
// A decoding error, a console input that has ended, a failure of standard output or a
// stop request (keyboard break, termination) stops the run at once. The code there throws
// ProgramEnd or RunStopped, which unwind to the program entry; the entry flushes the
// console and ends the process. Tests and fuzz targets catch them themselves and so keep
// running.

namespace kelvane {

// Exit statuses a script can rely on.
inline constexpr int kExitOk = 0;        // every element set met was written
inline constexpr int kExitFailure = 1;   // any failure: input, output, decoding, console
inline constexpr int kExitBreak = 255;   // keyboard break (Ctrl-C)

struct ProgramEnd {
  int status;
  bool by_termination_signal = false;  // the process is to end by the signal it got
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramEnd{status}; }

// A stop request met where there is no console to act on it (reading the input); the
// program entry hands it to Console::ActOnStop.
struct RunStopped {};

}  // namespace kelvane
