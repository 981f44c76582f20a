#pragma once
// What the lock file of an output directory holds: who holds the lock, written by the
// run that took it and quoted by a run that finds it taken. The same on every system, so
// that a run on Linux and one on Windows read each other's. For platform/ only.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane::platform {

// Given: process, the holder's process id; host, its host name ("" when unknown).
// Returns: the lock file's bytes: a line break, then "<process> <host>" and a line break.
// Notes:
//  1. The first byte is the one locked. Windows keeps other handles from reading a locked
//     byte, so it carries nothing; the holder is read from the second byte on.
std::string LockFileText(std::uint64_t process, std::string_view host);

// Given: text, what a lock file holds from its second byte on.
// Returns: "process <process> on host <host>" ("process <process>" without a host) for a
//   text that LockFileText made; "" for anything else (a file that the holder has not
//   written yet, or a damaged one). A host is quoted only when it holds no blank and no
//   control character, so that nothing from the file reaches the terminal raw.
std::string HolderOf(std::string_view text);

}  // namespace kelvane::platform
