/*
 * Opens and renames files against an open directory handle by native NT calls, and turns their
 * status codes into Win32 error codes. A name is meant to pass through FileName first and then
 * OpenInDirectory. The handle it gives can go to OpenedByItsOwnName, or to RenameInDirectory if it
 * was opened with DELETE access. LongPath stands apart and works on text alone.
 */
#include "platform/relative_file_windows.h"

#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#ifndef STATUS_OBJECT_NAME_COLLISION
#define STATUS_OBJECT_NAME_COLLISION static_cast<NTSTATUS>(0xC0000035L)
#endif

namespace kelvane::platform::windows {

RelativeOpen OpenInDirectory(HANDLE directory, std::wstring_view name, ACCESS_MASK access,
                             ULONG share, ULONG disposition, ULONG options) {
  // The length of a counted string is 16 bits of bytes; a file name is at most 255
  // characters anyway.
  if (name.size() > 0x7FFF / sizeof(wchar_t)) {
    // The longest name let through is 16383 characters, 32766 bytes, so the casts to USHORT below
    // cannot cut a length short.
    return {INVALID_HANDLE_VALUE, ERROR_FILENAME_EXCED_RANGE, false};
  }
  UNICODE_STRING object;
  // The string is counted, so the view needs no terminator; the cast is there because Buffer is
  // not const, though the name is only read.
  object.Buffer = const_cast<wchar_t*>(name.data());
  object.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  object.MaximumLength = object.Length;
  OBJECT_ATTRIBUTES attributes;
  // With directory as the root, the name is looked up from the open handle and not from the
  // current directory.
  InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, directory, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = INVALID_HANDLE_VALUE;
  // FILE_SYNCHRONOUS_IO_NONALERT is refused unless the access includes SYNCHRONIZE, so the two are
  // added together.
  const NTSTATUS status =
      NtCreateFile(&handle, access | SYNCHRONIZE, &attributes, &io, nullptr, FILE_ATTRIBUTE_NORMAL,
                   share, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
  // With FILE_OPEN_IF success alone does not tell a new file from an old one; io.Information does.
  if (NT_SUCCESS(status)) return {handle, NO_ERROR, io.Information == FILE_CREATED};
  // CreateFileW words a name taken as "The file exists", not as the status's own error.
  const DWORD error =
      status == STATUS_OBJECT_NAME_COLLISION ? ERROR_FILE_EXISTS : RtlNtStatusToDosError(status);
  return {INVALID_HANDLE_VALUE, error, false};
}

DWORD RenameInDirectory(HANDLE handle, HANDLE directory, std::wstring_view name) {
  // The system's own call: SetFileInformationByHandle reads the name as a path under Wine.
  std::vector<char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) +
                           (name.size() + 1) * sizeof(wchar_t));
  // FileName is the trailing array of the structure, so the buffer is sized from its offset. For
  // "a.txt" that adds 12 bytes, of which FileNameLength counts 10; the last two stay zero from the
  // vector.
  auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = directory;
  rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), rename->FileName);
  IO_STATUS_BLOCK io{};
  const NTSTATUS status = NtSetInformationFile(handle, &io, rename,
                                               static_cast<ULONG>(buffer.size()),
                                               FileRenameInformation);
  return NT_SUCCESS(status) ? NO_ERROR : RtlNtStatusToDosError(status);
}

// The result is a view into the caller's characters, so it lives no longer than they do. "X. ."
// becomes "X".
std::wstring_view FileName(std::wstring_view name) {
  while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.remove_suffix(1);
  return name;
}

bool OpenedByItsOwnName(HANDLE handle, std::wstring_view name) {
  // The normalized path has every short name of it written out long.
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_NONE;
  std::vector<wchar_t> path(MAX_PATH);
  DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                           kFlags);
  // On success the length leaves out the terminator; when the buffer is too small it is the size
  // needed. A length not below the size therefore means another try.
  if (length >= path.size()) {
    path.resize(length + 1);
    length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                       kFlags);
  }
  // Zero is a failure; a length still too large means that the path grew between the two calls.
  if (length == 0 || length >= path.size()) return true;
  std::wstring_view own(path.data(), length);
  // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole text is kept.
  own = own.substr(own.find_last_of(L'\\') + 1);
  return CompareStringOrdinal(own.data(), static_cast<int>(own.size()), name.data(),
                              static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

std::wstring LongPath(std::wstring full) {
  // "C:\data" gets the prefix; "C:data", relative to the drive's current directory, does not.
  if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return L"\\\\?\\" + full;
  if (full.size() >= 3 && full[0] == L'\\' && full[1] == L'\\' && full[2] != L'?' &&
      full[2] != L'.') {
    // The two leading backslashes are dropped: "\\server\share\a" becomes
    // "\\?\UNC\server\share\a".
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return full;
}

}  // namespace kelvane::platform::windows
