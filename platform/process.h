#pragma once
// The process and the system: its arguments, its standard streams, and the signals that
// stop a run. One implementation per system (process_posix.cpp, process_windows.cpp).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace kelvane::platform {

// The program's arguments after the program name, as UTF-8 (on Windows from the wide
// command line, so names beyond ASCII reach the program whole).
// Given: options_with_value, the options whose value may be the next argument ("-o").
// Notes:
//  1. On Windows, where no shell expands * and ?, an unquoted input that holds them is
//     replaced by the names of the files that match, as windows::ExpandWildcards says
//     (platform/command_line_windows.h); elsewhere the shell has done so already.
std::vector<std::string> Arguments(int argc, char** argv,
                                   std::span<const std::string_view> options_with_value = {});

// path as a full path from the root, for a user to find it: against the current directory
// when it is relative; "" is the current directory. path itself when the system cannot
// tell.
std::string FullPath(const std::string& path);

// Whether the process has a console window of its own, which closes as it ends: on
// Windows, a console that no other process shares, as Explorer gives a console program it
// starts (a double-click, a file dropped on it), with neither standard input nor standard
// output a file. False when a shell shares the console (cmd, a .cmd file), without a
// console, and on other systems, where a terminal outlives the program.
bool HasConsoleOfItsOwn();

// Points each of the standard streams 0, 1 and 2 that is closed at start at the null
// device, so that no file opened later takes a standard stream's place (a closed standard
// input would otherwise make the input file the source of the answers).
void OpenClosedStandardStreams();

// ---------------------------------------------------------------------------------------
// Stop requests

// What a signal has asked of the run.
enum class Stop {
  kNone,
  kBreak,      // keyboard break: Ctrl-C, Ctrl-Break (SIGINT)
  kTerminate,  // termination: SIGTERM, SIGHUP; closing the console window on Windows
};

// Installs the handlers that record a keyboard break or a termination request, and ignores
// SIGXFSZ so that a file-size limit shows as a write failure. SIGPIPE keeps its default
// action: a closed pipe on standard output ends the process at once, without a message,
// as it does every tool of a pipeline (`kelvane ... | head`).
// Notes:
//  1. After this, a call of the seam that waits (reading a FIFO, a pipe or the console,
//     opening a FIFO, writing to a full pipe) ends with kInterrupted when a stop request
//     arrives meanwhile; the caller then acts on TakeStop(). A wait for input or for room
//     looks for a request at least every tenth of a second, so one that came just before
//     the wait began is not missed.
//  2. The handlers only record; the run acts on the request at its next check, so the ELM
//     file being written is always completed first.
void CatchStopSignals();

// Called first on a thread that helps the run: stop signals then go to the run's own
// thread, whose waits they must end (no effect on Windows, where a console event wakes
// the main thread itself).
void LeaveStopSignalsToMainThread();

// Whether a stop request has arrived and not been taken yet.
bool StopRequested();

// The stop request that has arrived (the first, when several have), kNone when none has;
// it is then forgotten, so that the run's last words can be written.
Stop TakeStop();

// Ends the process for the stop request taken, the way its shell expects: on POSIX
// systems by the signal that made it, with its default action, so that a shell sees its
// child killed by that signal (status 130 for SIGINT) and stops a loop or script that ran
// it rather than take the interrupt as handled. On Windows: exit status 255 for a keyboard
// break, 1 for a termination.
// Given: stop, what TakeStop() gave: kBreak or kTerminate.
[[noreturn]] void EndByStop(Stop stop);

// Ends the process after standard output turned out to be a pipe whose reader has gone:
// quietly, by SIGPIPE with its default action on POSIX systems (reached only where the
// signal was blocked, so that the write failed instead), with exit status 1 on Windows.
[[noreturn]] void EndByClosedPipe();

// ---------------------------------------------------------------------------------------
// Standard streams
//
// A stream is given by its C runtime descriptor: 0, 1 and 2 are the process's own, and a
// test may pass another open descriptor in their place.

// Whether the stream is a terminal (a console on Windows).
bool IsTerminal(int stream);

// Whether the stream is a terminal that shows a control key typed at it as a caret and a
// letter, and turns Ctrl-C into a keyboard break (a POSIX terminal in its usual mode
// shows "^C" itself); false on Windows, whose console shows nothing for it.
bool TerminalShowsControlKeys(int stream);

// The width in characters of the terminal (the console window on Windows) of the stream;
// 0 when it is none or does not say.
std::size_t TerminalColumns(int stream);

// Reads what is there, up to size bytes (size >= 1): kOk with 1 to size bytes, kEnd at
// its end, kInterrupted, or kFailed. On a Windows console the line is typed with echo and
// Backspace as usual and arrives as UTF-8.
Result<std::size_t> ReadStream(int stream, char* data, std::size_t size);

// Writes all size bytes: kOk, kInterrupted, or kFailed, each with the count written;
// kFailed with refusal kClosedPipe when the stream is a pipe whose reading end is closed.
// A wait for room (a full pipe) ends with kInterrupted at a stop request. With wait false,
// only what can be written without waiting is written: the last words of a stopped run
// never hang on a full pipe.
Result<std::size_t> WriteStream(int stream, const char* data, std::size_t size,
                                bool wait = true);

}  // namespace kelvane::platform
