#pragma once
// The reads of a pipe that can neither be looked into nor have its read cancelled: a
// Linux pipe as standard input of a program under Wine. Windows only.
//
// Why this exists: ReadStream must end its wait within a tenth of a second of a stop
// request, also on a pipe. A Windows pipe is looked into (PeekNamedPipe) before it is
// read, and a read of the console or a pipe is cancelled by the stop handler; Wine does
// neither for a Linux pipe, whose ReadFile blocks until bytes come. Such a read runs in a
// thread of its own, so the caller's wait can end at a stop request.

#include <cstddef>

#include "platform/result.h"
#include "platform/system_windows.h"

namespace kelvane::platform::windows {

// Reads up to size bytes (size >= 1) of pipe, as ReadStream does, through the pipe's
// reader thread, started by its first read.
// Notes:
//  1. A stop request ends the wait with kInterrupted; the bytes that the thread's read
//     brings after that are handed out by the next call.
//  2. The thread ends at the pipe's end or failure; one that still waits for bytes when
//     the process ends is ended with it.
Result<std::size_t> ReadThroughThread(HANDLE pipe, char* data, std::size_t size);

}  // namespace kelvane::platform::windows
