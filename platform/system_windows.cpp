/*
 * Turns Win32 error codes and handle queries into the portable results that the rest of the seam
 * works with. A read goes through one ReadFile call, and its failures and its empty successes both
 * pass through a single function that decides between a stop request, the end of input and a real
 * failure. Only a real failure is given wording. The one state consulted from outside is the stop
 * request, which is looked at without being taken.
 */
#include "platform/system_windows.h"

#include <algorithm>

#include "platform/process.h"
#include "platform/utf16_windows.h"

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L  // missing from MinGW-w64's winerror.h
#endif

namespace kelvane::platform::windows {

Scope ScopeOf(DWORD error) {
  switch (error) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
    case ERROR_DISK_QUOTA_EXCEEDED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NETNAME_DELETED:
    case ERROR_BAD_NETPATH:
      return Scope::kDirectory;
    default:
      return Scope::kName;
  }
}

std::string Reason(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "The system cannot find the file specified";
    case ERROR_PATH_NOT_FOUND:
      return "The system cannot find the path specified";
    case ERROR_ACCESS_DENIED:
      return "Access is denied";
    case ERROR_SHARING_VIOLATION:
      return "The process cannot access the file because it is being used by another process";
    case ERROR_LOCK_VIOLATION:
      return "The process cannot access the file because another process has locked a portion of "
             "the file";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "There is not enough space on the disk";
    case ERROR_WRITE_PROTECT:
      return "The media is write protected";
    case ERROR_FILE_EXISTS:
      return "The file exists";
    case ERROR_ALREADY_EXISTS:
      return "Cannot create a file when that file already exists";
    case ERROR_INVALID_NAME:
      return "The filename, directory name, or volume label syntax is incorrect";
    case ERROR_DIRECTORY:
      return "The directory name is invalid";
    case ERROR_BROKEN_PIPE:
      return "The pipe has been ended";
    case ERROR_NO_DATA:
      return "The pipe is being closed";
    case ERROR_NO_UNICODE_TRANSLATION:
      return "No mapping for the Unicode character exists in the target multi-byte code page";
    default:
      break;
  }
  // The system allocates the text, so the address of the pointer is passed in place of a buffer,
  // and LocalFree must release it.
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // Language 0 lets the system search its own order of languages when it has no US English text.
  if (n == 0)
    n = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (n != 0) reason = Narrow(std::wstring_view(text, n));
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break: "Some text.\r\n" becomes "Some text".
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  // Keeps the promise of Result that a failure has a reason: code 99999 without a text gives
  // "System error 99999".
  if (reason.empty()) reason = "System error " + std::to_string(error);
  return reason;
}

std::optional<HandleInfo> InfoOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return {};
  // Widening high before the shift keeps its bits: high 1 and low 2 give 4294967298.
  auto wide = [](DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; };
  return HandleInfo{{info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow)},
                    info.dwFileAttributes,
                    wide(info.nFileSizeHigh, info.nFileSizeLow), info.nNumberOfLinks,
                    wide(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime)};
}

Result<std::size_t> ReadFailure(DWORD error) {
  using Bytes = Result<std::size_t>;
  // Tested before the end of input, so that a pending stop wins even over a closed pipe.
  if (error == ERROR_OPERATION_ABORTED || StopRequested()) return Bytes::Interrupted();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF || error == NO_ERROR) {
    return Bytes::Ended();
  }
  return Bytes::Failed(Reason(error));
}

Result<std::size_t> ReadHandle(HANDLE handle, char* data, std::size_t size) {
  DWORD got = 0;
  // The size is capped before the cast: 4 GiB cast directly to DWORD would be 0, and the empty
  // read would pass for the end.
  if (!ReadFile(handle, data, static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer)), &got,
                nullptr)) {
    return ReadFailure(GetLastError());
  }
  if (got == 0) return ReadFailure(NO_ERROR);
  return Result<std::size_t>::Ok(got);
}

}  // namespace kelvane::platform::windows
