#pragma once
// Running out of memory ends a run as any other failure does: one line on standard error,
// "kelvane: <input>: the run stops: not enough memory", and the exit status 1, never an
// abort. Every ELM file is written in one call, so the files written are whole.

#include <string_view>

namespace kelvane {

// The line's subject when no input is in hand.
inline constexpr std::string_view kMemorySubject = "memory";

// Installs the program's answer to an allocation that fails, before anything else is
// allocated: a reserve of memory is set aside, and the first failure frees it and throws
// std::bad_alloc, which the program entry reports with the room so made. A failure with
// no reserve left (or none to be had at the start) writes the line from memory held
// aside, names the subject of SetOutOfMemorySubject, and ends the process with status 1.
void PrepareForOutOfMemory();

// The input whose conversion is in hand, for the line of a failure without reserve; empty
// for none. Given: subject, text that outlives its use.
void SetOutOfMemorySubject(std::string_view subject);

// Tells the last-resort handler that the line has been written, so that it is not written
// twice.
void OutOfMemoryTold();

}  // namespace kelvane
