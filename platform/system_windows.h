#pragma once
// What the Windows implementations of the seam share, with the wide (UTF-16) Win32 API:
// the system's wording of an error, handles and the identity of a file, the read of a
// handle. Handles are binary throughout: the bytes written are the bytes given. For
// platform/ only; included before the other system headers, which build on <windows.h>.

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // Windows 7: CancelSynchronousIo, GetFileInformationByHandleEx
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX  // the C++ library of MinGW-w64 may have defined it already
#endif
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/result.h"

namespace kelvane::platform::windows {

// The most bytes one ReadFile or WriteFile call is given.
inline constexpr DWORD kMaxTransfer = 1u << 20;

// How long a wait for a pipe or the console lasts before the stop request is looked at
// again, milliseconds.
inline constexpr DWORD kStopPollMs = 50;

// Files are opened for others to read, write and delete as well, as POSIX systems allow.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

inline HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
inline std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

// The system's wording of error, without the closing full stop. The common errors have a
// fixed English text (Windows' own), so the messages read the same in every language of
// Windows and under Wine; the rest come from the system, in English where it has that.
std::string Reason(DWORD error);

// Whom a failed call on a name of the output directory concerns (Scope, result.h): a full
// disk, a quota, write protection, the directory or its share gone concern the directory;
// the rest, such as a sharing violation or a file that may not be written, the one name.
// Note: ERROR_ACCESS_DENIED is the one name's here; where it may be the directory's (a
//   directory that lets nobody create files) the caller looks at what stands there.
Scope ScopeOf(DWORD error);

// What the system tells of the file of an open handle; nullopt when it cannot say.
struct HandleInfo {
  FileId id;
  DWORD attributes;  // FILE_ATTRIBUTE_*
  std::uint64_t size;  // bytes
  std::uint64_t links;  // names of the file (hard links)
  std::uint64_t write_time;  // last written, in 100 ns since 1601
};
std::optional<HandleInfo> InfoOfHandle(HANDLE handle);

// One ReadFile of handle (size >= 1): kOk with 1 to size bytes, kEnd, kInterrupted (a
// read cancelled by a stop request) or kFailed.
Result<std::size_t> ReadHandle(HANDLE handle, char* data, std::size_t size);

// How a read that failed with error, or came back empty (NO_ERROR), ends: a stop request
// (a cancelled read may come back empty, as at the end, under Wine), the end of a pipe or
// file, or a failure.
Result<std::size_t> ReadFailure(DWORD error);

}  // namespace kelvane::platform::windows
