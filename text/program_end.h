#pragma once
// Ending the program from deep inside a conversion.
//
// A decoding error, a failed output file or a console input that has ended stops the run
// at once. The code there calls EndProgram, which unwinds to the program entry; the entry
// flushes the console and returns the status as the process's exit status. Tests and fuzz
// targets catch ProgramEnd themselves and so keep running.

namespace kelvane {

// Exit statuses a script can rely on.
inline constexpr int kExitOk = 0;        // every element set met was written
inline constexpr int kExitFailure = 1;   // any failure: input, output, decoding, console
inline constexpr int kExitBreak = 255;   // keyboard break (Ctrl-C)

struct ProgramEnd {
  int status;
};

[[noreturn]] inline void EndProgram(int status) { throw ProgramEnd{status}; }

}  // namespace kelvane
