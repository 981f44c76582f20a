#include "platform/input_file.h"

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include "platform/device_name.h"
#include "platform/relative_file_windows.h"
#include "platform/utf16_windows.h"

namespace kelvane::platform {
namespace {

using namespace windows;
using Opened = Result<std::unique_ptr<InputFile>>;

std::uint64_t Wide(DWORD high, DWORD low) { return (std::uint64_t{high} << 32) | low; }

// A FILETIME (100 ns units) in nanoseconds on the same clock.
std::int64_t Nanoseconds(const FILETIME& t) {
  return static_cast<std::int64_t>(Wide(t.dwHighDateTime, t.dwLowDateTime)) * 100;
}

// The full path of an input, with the prefix \\?\ that lifts MAX_PATH; refused when its
// last name is a device name, which opens the device (a serial port waits for ever), never
// a file, with or without a directory before it; and when that name holds * or ?, which no
// file name holds: it is a pattern that matched no file (or was quoted), and the system's
// own words for it ("The filename, directory name, or volume label syntax is incorrect")
// would not say so.
Result<std::wstring> FullInputPath(const std::string& path) {
  std::string_view name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  if (name.size() >= 2 && name[1] == ':' && name.size() == path.size()) name.remove_prefix(2);
  if (IsWindowsDeviceName(name)) {
    return Result<std::wstring>::Failed("it is a device name on Windows");
  }
  if (name.find_first_of("*?") != name.npos) {
    return Result<std::wstring>::Failed("no file matches " + path);
  }
  const std::optional<std::wstring> wide = Widen(path);
  if (!wide || wide->empty()) {
    return Result<std::wstring>::Failed(
        Reason(wide ? ERROR_FILE_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION));
  }
  DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) {
    return Result<std::wstring>::Failed(Reason(GetLastError()));
  }
  full.resize(length);
  return Result<std::wstring>::Ok(LongPath(std::move(full)));
}

}  // namespace

Result<> InputFile::LookUp(const std::string& path) {
  const Result<std::wstring> full = FullInputPath(path);
  if (!full.ok()) return Result<>::Failed(full.reason);
  const DWORD attributes = GetFileAttributesW(full.value.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return Result<>::Failed(Reason(GetLastError()));
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Result<>::Failed("Is a directory");
  return Result<>::Ok();
}

Opened InputFile::Open(const std::string& path) {
  const Result<std::wstring> resolved = FullInputPath(path);
  if (!resolved.ok()) return Opened::Failed(resolved.reason);
  const std::wstring& full = resolved.value;

  HANDLE handle = CreateFileW(full.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Opened::Failed("Is a directory");
    }
    return Opened::Failed(Reason(error));
  }
  // A file's type is known before anything is read from it: a device that a path reaches
  // all the same (\\.\COM1) is no input; a pipe is read as a pipe.
  if (GetFileType(handle) == FILE_TYPE_CHAR) {
    CloseHandle(handle);
    return Opened::Failed("it is not a regular file");
  }
  return OpenedOn(FromHandle(handle));
}

Opened InputFile::OpenStandardInput() {
  HANDLE own = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(),
                       &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return Opened::Failed(Reason(GetLastError()));
  }
  return OpenedOn(FromHandle(own));
}

Opened InputFile::OpenedOn(std::intptr_t opened) {
  HANDLE handle = AsHandle(opened);
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    return Opened::Ok(std::unique_ptr<InputFile>(new InputFile(opened, false, {}, 0)));
  }
  const std::optional<HandleInfo> info = InfoOfHandle(handle);
  if (!info || (info->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Opened::Failed(info ? std::string("Is a directory") : Reason(error));
  }
  // A file read from elsewhere than its start (standard input after another reader) is
  // read on as a stream: its size and a rewind would be wrong.
  LARGE_INTEGER zero{}, at{};
  const bool regular = SetFilePointerEx(handle, zero, &at, FILE_CURRENT) && at.QuadPart == 0;
  return Opened::Ok(std::unique_ptr<InputFile>(
      new InputFile(opened, regular, info->id, regular ? info->size : 0)));
}

InputFile::~InputFile() { CloseHandle(AsHandle(handle_)); }

Result<std::size_t> InputFile::Read(char* data, std::size_t size) {
  return ReadHandle(AsHandle(handle_), data, size);
}

Result<> InputFile::Rewind() {
  LARGE_INTEGER start{};
  if (SetFilePointerEx(AsHandle(handle_), start, nullptr, FILE_BEGIN)) return Result<>::Ok();
  return Result<>::Failed(Reason(GetLastError()));
}

Result<FileState> InputFile::State() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(AsHandle(handle_), &info)) {
    return Result<FileState>::Failed(Reason(GetLastError()));
  }
  return Result<FileState>::Ok(
      {{info.dwVolumeSerialNumber, Wide(info.nFileIndexHigh, info.nFileIndexLow)},
       Wide(info.nFileSizeHigh, info.nFileSizeLow), Nanoseconds(info.ftLastWriteTime),
       Nanoseconds(info.ftCreationTime)});
}

}  // namespace kelvane::platform
