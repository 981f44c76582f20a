#include "platform/output_directory.h"

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/utf16_windows.h"

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L  // missing from MinGW-w64's winerror.h
#endif

namespace kelvane::platform {
namespace {

using namespace windows;
using Opened = Result<std::unique_ptr<OutputFile>>;

// Errors that concern the directory rather than the one name: every later file would fail
// the same way.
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

template <typename Value = Nothing>
Result<Value> FailedBy(DWORD error) {
  return Result<Value>::Failed(Reason(error), ScopeOf(error));
}

// The attributes of what a handle opened without following links stands for, reparse
// points included (GetFileInformationByHandle alone misses the reparse flag on some
// systems).
DWORD AttributesOfHandle(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return tag.FileAttributes;
  const std::optional<HandleInfo> info = InfoOfHandle(handle);
  return info ? info->attributes : INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// The directory's handle, the lock, and the directory's absolute path, with a closing
// backslash, before which every name is put: a later change of the current directory
// does not move the run's output.
struct OutputDirectory::Held {
  HANDLE directory;
  HANDLE lock;
  std::wstring path;
  bool syncing = false;  // --sync
  ~Held() {
    CloseHandle(lock);
    CloseHandle(directory);
  }

  // The path of name; kFailed for a name that is no plain file name (a separator, a
  // drive or stream colon, a NUL) or that is not UTF-8.
  Result<std::wstring> PathOf(std::string_view name) const {
    if (name.empty() || name.find_first_of(std::string_view("\\/:\0", 4)) != name.npos) {
      return FailedBy<std::wstring>(ERROR_INVALID_NAME);
    }
    const std::optional<std::wstring> wide = Widen(name);
    if (!wide) return FailedBy<std::wstring>(ERROR_NO_UNICODE_TRANSLATION);
    return Result<std::wstring>::Ok(path + *wide);
  }
};

OutputDirectory::OutputDirectory(std::unique_ptr<Held> held) : held_(std::move(held)) {}
OutputDirectory::~OutputDirectory() = default;

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::Open(const std::string& path) {
  using Directory = Result<std::unique_ptr<OutputDirectory>>;
  const std::optional<std::wstring> wide = Widen(path.empty() ? std::string(".") : path);
  if (!wide) return Directory::Failed(Reason(ERROR_NO_UNICODE_TRANSLATION));
  DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return Directory::Failed(Reason(GetLastError()));
  full.resize(length);

  HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return Directory::Failed(Reason(GetLastError()));
  const std::optional<HandleInfo> info = InfoOfHandle(handle);
  if (!info || !(info->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Directory::Failed(info ? std::string("Not a directory") : Reason(error));
  }

  // The lock: a named mutex for this directory, whichever name or link it was reached by.
  // It exists while a process holds a handle to it, and the system closes the handles of
  // a process when it ends, however it ends.
  wchar_t lock_name[64];
  std::swprintf(lock_name, std::size(lock_name), L"Local\\kelvane-%08llx-%016llx",
                static_cast<unsigned long long>(info->id.volume),
                static_cast<unsigned long long>(info->id.index));
  HANDLE lock = CreateMutexW(nullptr, FALSE, lock_name);
  const DWORD error = GetLastError();
  if (lock == nullptr) {
    CloseHandle(handle);
    return Directory::Failed(Reason(error));
  }
  if (full.back() != L'\\') full += L'\\';
  std::unique_ptr<Held> held(new Held{handle, lock, std::move(full)});
  if (error == ERROR_ALREADY_EXISTS) {
    return Directory::Failed("Another run is writing into this directory", Scope::kName,
                             Refusal::kLocked);
  }
  return Directory::Ok(std::unique_ptr<OutputDirectory>(new OutputDirectory(std::move(held))));
}

void OutputDirectory::SetSyncing(bool syncing) { held_->syncing = syncing; }
bool OutputDirectory::Syncing() const { return held_->syncing; }

// MoveFileExW with MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk.
Result<> OutputDirectory::Sync() { return Result<>::Ok(); }

Result<FileId> OutputDirectory::IdOf(std::string_view name) const {
  const Result<std::wstring> path = held_->PathOf(name);
  if (!path.ok()) return Result<FileId>::Failed(path.reason);
  HANDLE handle = CreateFileW(path.value.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailedBy<FileId>(GetLastError());
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  const std::optional<HandleInfo> info = disk ? InfoOfHandle(handle) : std::nullopt;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!disk) return Result<FileId>::Failed("it is not a regular file");  // a device name
  if (!info) return FailedBy<FileId>(error);
  return Result<FileId>::Ok(info->id);
}

Opened OutputDirectory::OpenForWriting(std::string_view name, Creation creation) {
  const Result<std::wstring> path = held_->PathOf(name);
  if (!path.ok()) return Opened::Failed(path.reason, path.scope);
  const wchar_t* at = path.value.c_str();
  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction is opened itself, never what
  // it leads to, and then refused.
  const DWORD disposition = creation == Creation::kNever ? OPEN_EXISTING : OPEN_ALWAYS;
  HANDLE handle = CreateFileW(at, GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
      return Opened::Failed(Reason(error), Scope::kName, Refusal::kAbsent);
    }
    const DWORD attributes = GetFileAttributesW(at);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Opened::Failed("it is a link", Scope::kName, Refusal::kLink);  // to a directory
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Opened::Failed("Is a directory", Scope::kName, Refusal::kDirectory);
    }
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(error);
    // Access is denied both for a file that may not be written and for a directory that
    // lets nobody create files in it.
    if (error == ERROR_ACCESS_DENIED && attributes == INVALID_FILE_ATTRIBUTES) {
      failed.scope = Scope::kDirectory;
    }
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      failed.refusal = Refusal::kReadOnly;
    }
    return failed;
  }
  // OPEN_ALWAYS tells an existing file by ERROR_ALREADY_EXISTS; a device name (NUL, CON)
  // opens its device, which Examine tells from a regular file.
  const bool existed = creation == Creation::kNever || GetLastError() == ERROR_ALREADY_EXISTS;
  const bool created = !existed && GetFileType(handle) == FILE_TYPE_DISK;

  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    return Opened::Failed("it is a link", Scope::kName, Refusal::kLink);
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle), created)));
}

Opened OutputDirectory::OpenForReading(std::string_view name) {
  const Result<std::wstring> path = held_->PathOf(name);
  if (!path.ok()) return Opened::Failed(path.reason, path.scope);
  HANDLE handle = CreateFileW(path.value.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailedBy<std::unique_ptr<OutputFile>>(GetLastError());
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      (AttributesOfHandle(handle) & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY))) {
    CloseHandle(handle);  // only a regular file is compared
    return Opened::Failed("it is not a regular file");
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle), false)));
}

Opened OutputDirectory::CreateNew(std::string_view name) {
  const Result<std::wstring> path = held_->PathOf(name);
  if (!path.ok()) return Opened::Failed(path.reason, path.scope);
  HANDLE handle = CreateFileW(path.value.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll,
                              nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(error);
    // Access is denied both for a name taken by a directory and for a directory that lets
    // nobody create files in it.
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(path.value.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        failed.scope = Scope::kDirectory;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        failed.reason = "Is a directory";
      }
    }
    return failed;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);  // a device name: nothing was created
    return Opened::Failed("it is not a regular file");
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle), true)));
}

Result<> OutputDirectory::Replace(std::string_view from, std::string_view to) {
  const Result<std::wstring> from_path = held_->PathOf(from);
  const Result<std::wstring> to_path = held_->PathOf(to);
  if (!from_path.ok()) return Result<>::Failed(from_path.reason);
  if (!to_path.ok()) return Result<>::Failed(to_path.reason);
  if (!MoveFileExW(from_path.value.c_str(), to_path.value.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FailedBy(GetLastError());
  }
  return Result<>::Ok();
}

Result<> OutputDirectory::Remove(std::string_view name) {
  const Result<std::wstring> path = held_->PathOf(name);
  if (!path.ok()) return Result<>::Failed(path.reason);
  // Looked at and deleted through one handle, opened without following a final link:
  // what is removed is the regular file looked at.
  HANDLE handle = CreateFileW(path.value.c_str(), DELETE | FILE_READ_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return FailedBy(GetLastError());
  const DWORD attributes = AttributesOfHandle(handle);
  Result<> removed = Result<>::Ok();
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    removed = Result<>::Failed("it is not a regular file");  // a device name such as NUL
  } else if (attributes == INVALID_FILE_ATTRIBUTES) {
    removed = FailedBy(GetLastError());
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    removed = Result<>::Failed("it is a link");
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    removed = Result<>::Failed("Is a directory");
  } else {
    FILE_DISPOSITION_INFO disposition{TRUE};
    if (!SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition))
      removed = FailedBy(GetLastError());
  }
  CloseHandle(handle);
  return removed;
}

// ---------------------------------------------------------------------------------------
// Files of the output directory

OutputFile::~OutputFile() {
  if (handle_ != FromHandle(INVALID_HANDLE_VALUE)) CloseHandle(AsHandle(handle_));
}

Result<OutputFile::Info> OutputFile::Examine() const {
  if (GetFileType(AsHandle(handle_)) != FILE_TYPE_DISK) return Result<Info>::Ok({});  // a device
  const std::optional<HandleInfo> info = InfoOfHandle(AsHandle(handle_));
  if (!info) return FailedBy<Info>(GetLastError());
  const bool regular =
      (info->attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  return Result<Info>::Ok({regular, info->id, info->size, info->links, 0});
}

Result<> OutputFile::SetMode(std::uint32_t) { return Result<>::Ok(); }

Result<std::size_t> OutputFile::ReadStart(char* data, std::size_t size) {
  OVERLAPPED at{};  // offset 0
  DWORD n = 0;
  if (!ReadFile(AsHandle(handle_), data,
                static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer)), &n, &at)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF) return FailedBy<std::size_t>(error);
  }
  return Result<std::size_t>::Ok(n);
}

Result<> OutputFile::WriteStart(const char* data, std::size_t size) {
  if (size > kMaxTransfer) return FailedBy(ERROR_INVALID_PARAMETER);
  OVERLAPPED at{};
  DWORD n = 0;
  if (!WriteFile(AsHandle(handle_), data, static_cast<DWORD>(size), &n, &at)) {
    return FailedBy(GetLastError());
  }
  if (n != size) return FailedBy(ERROR_HANDLE_DISK_FULL);
  return Result<>::Ok();
}

Result<> OutputFile::Flush() {
  if (!FlushFileBuffers(AsHandle(handle_))) return FailedBy(GetLastError());
  return Result<>::Ok();
}

Result<> OutputFile::Truncate(std::size_t size) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(AsHandle(handle_))) {
    return FailedBy(GetLastError());
  }
  return Result<>::Ok();
}

Result<> OutputFile::Close() {
  HANDLE handle = AsHandle(std::exchange(handle_, FromHandle(INVALID_HANDLE_VALUE)));
  if (handle == INVALID_HANDLE_VALUE) return Result<>::Ok();
  if (!CloseHandle(handle)) return FailedBy(GetLastError());
  return Result<>::Ok();
}

}  // namespace kelvane::platform
