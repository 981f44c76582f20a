#include "platform/output_directory.h"

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/device_name.h"
#include "platform/lock_file.h"
#include "platform/relative_file_windows.h"
#include "platform/utf16_windows.h"

namespace kelvane::platform {
namespace {

using namespace windows;
using Opened = Result<std::unique_ptr<OutputFile>>;

// How often a replacement that another program's open handle refuses is tried, and the
// wait between two tries, milliseconds.
constexpr int kReplaceTries = 5;
constexpr DWORD kReplaceRetryMs = 20;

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

// The directory's handle, in which every file is opened by its name, the lock file's,
// which holds the lock, and the directory's absolute path (with \\?\ and a closing
// backslash).
struct OutputDirectory::Held {
  HANDLE directory;
  HANDLE lock = INVALID_HANDLE_VALUE;
  std::wstring path;
  DWORD read_only_error = 0;  // why the lock file could not be opened for writing (Open, note 2)
  bool syncing = false;  // --sync
  ~Held() {
    if (lock != INVALID_HANDLE_VALUE) CloseHandle(lock);
    CloseHandle(directory);
  }

  // The file name that name opens; kFailed for a name that is no plain file name (a
  // separator, a drive or stream colon, a NUL, nothing but dots and blanks), that is not
  // UTF-8, or that opens a device, before anything is opened.
  static Result<std::wstring> NameOf(std::string_view name) {
    if (name.empty() || name.find_first_of(std::string_view("\\/:\0", 4)) != name.npos) {
      return FailedBy<std::wstring>(ERROR_INVALID_NAME);
    }
    if (IsWindowsDeviceName(name)) {
      return Result<std::wstring>::Failed("it is a device name on Windows");
    }
    const std::optional<std::wstring> wide = Widen(name);
    if (!wide) return FailedBy<std::wstring>(ERROR_NO_UNICODE_TRANSLATION);
    const std::wstring_view file = FileName(*wide);
    if (file.empty()) return FailedBy<std::wstring>(ERROR_INVALID_NAME);
    return Result<std::wstring>::Ok(std::wstring(file));
  }

  RelativeOpen OpenFile(const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                        ULONG options) const {
    return OpenInDirectory(directory, name, access, kShareAll, disposition, options);
  }

  // The attributes of what stands at name, itself and not what a link there leads to;
  // INVALID_FILE_ATTRIBUTES when nothing does or it cannot be looked at.
  DWORD AttributesAt(const std::wstring& name) const {
    const RelativeOpen opened = OpenFile(name, FILE_READ_ATTRIBUTES, FILE_OPEN,
                                         FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
    if (opened.handle == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    const DWORD attributes = AttributesOfHandle(opened.handle);
    CloseHandle(opened.handle);
    return attributes;
  }
};

namespace {

using Directory = Result<std::unique_ptr<OutputDirectory>>;

// How often, and how far apart, a run that finds the lock taken reads the holder again
// while the holder has not written itself into the file yet.
constexpr int kHolderReads = 5;
constexpr DWORD kHolderReadGapMs = 20;

// The holder of the lock on the file lock, as HolderOf gives it.
std::string HolderOfLock(HANDLE lock) {
  for (int read = 0;; ++read) {
    char text[256];
    OVERLAPPED at{};
    at.Offset = 1;
    DWORD n = 0;
    std::string holder;
    if (ReadFile(lock, text, sizeof text, &n, &at) && n > 0) holder = HolderOf({text, n});
    if (!holder.empty() || read + 1 == kHolderReads) return holder;
    Sleep(kHolderReadGapMs);
  }
}

// Takes the lock on lock and writes this process into the file.
Result<> Lock(HANDLE lock) {
  OVERLAPPED first_byte{};
  if (!LockFileEx(lock, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                  &first_byte)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
      return Result<>::Failed(HolderOfLock(lock), Scope::kName, Refusal::kLocked);
    }
    return Result<>::Failed(Reason(error), Scope::kName);
  }
  wchar_t host[256];
  DWORD host_size = std::size(host);
  if (!GetComputerNameExW(ComputerNameDnsHostname, host, &host_size)) host_size = 0;
  const std::string text = LockFileText(GetCurrentProcessId(), Narrow({host, host_size}));
  // Who holds the lock is told to the next run only; a failure to write it is no failure
  // of this one.
  OVERLAPPED start{};
  DWORD n = 0;
  if (WriteFile(lock, text.data(), static_cast<DWORD>(text.size()), &n, &start) &&
      n == text.size()) {
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(text.size());
    if (SetFilePointerEx(lock, end, nullptr, FILE_BEGIN)) SetEndOfFile(lock);
  }
  return Result<>::Ok();
}

}  // namespace

OutputDirectory::OutputDirectory(std::unique_ptr<Held> held) : held_(std::move(held)) {}
OutputDirectory::~OutputDirectory() = default;

Result<std::unique_ptr<OutputDirectory>> OutputDirectory::OpenUnlocked(const std::string& path) {
  const std::optional<std::wstring> wide = Widen(path.empty() ? std::string(".") : path);
  if (!wide) {
    return Directory::Failed(Reason(ERROR_NO_UNICODE_TRANSLATION), Scope::kDirectory);
  }
  DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) {
    return Directory::Failed(Reason(GetLastError()), Scope::kDirectory);
  }
  full.resize(length);
  full = LongPath(std::move(full));

  // Held open for opening the files in it by name, and shared for reading and writing but
  // not for deletion: the directory cannot be renamed or removed while the run writes.
  HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES | FILE_TRAVERSE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return Directory::Failed(Reason(GetLastError()), Scope::kDirectory);
  }
  const std::optional<HandleInfo> info = InfoOfHandle(handle);
  if (!info || !(info->attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Directory::Failed(info ? std::string("Not a directory") : Reason(error),
                             Scope::kDirectory);
  }
  if (full.back() != L'\\') full += L'\\';
  std::unique_ptr<Held> held(new Held{handle, INVALID_HANDLE_VALUE, std::move(full)});
  return Directory::Ok(std::unique_ptr<OutputDirectory>(new OutputDirectory(std::move(held))));
}

Result<bool> OutputDirectory::TakeLock() {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link at the name is opened itself, and then refused.
  const std::wstring lock_path =
      held_->path + std::wstring(names_.lock.begin(), names_.lock.end());
  held_->lock = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                            nullptr);
  if (held_->lock == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(lock_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Result<bool>::Failed("it is a link", Scope::kName, Refusal::kLink);
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Result<bool>::Failed("Is a directory", Scope::kName, Refusal::kDirectory);
    }
    if (error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT) {
      held_->read_only_error = error;
      return Result<bool>::Ok(false);
    }
    return Result<bool>::Failed(Reason(error), Scope::kName);
  }
  BY_HANDLE_FILE_INFORMATION lock_info;
  if (GetFileType(held_->lock) != FILE_TYPE_DISK) {
    return Result<bool>::Failed("it is not a regular file", Scope::kName);
  }
  if (!GetFileInformationByHandle(held_->lock, &lock_info)) {
    return Result<bool>::Failed(Reason(GetLastError()), Scope::kName);
  }
  if (lock_info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    return Result<bool>::Failed("it is a link", Scope::kName, Refusal::kLink);
  }
  // Writing who holds the lock must not reach a file of another name.
  if (lock_info.nNumberOfLinks > 1) {
    return Result<bool>::Failed("it has other hard links", Scope::kName, Refusal::kLink);
  }
  const Result<> locked = Lock(held_->lock);
  if (!locked.ok()) return Result<bool>::Failed(locked.reason, locked.scope, locked.refusal);
  return Result<bool>::Ok(true);
}

void OutputDirectory::SetSyncing(bool syncing) { held_->syncing = syncing; }
bool OutputDirectory::Syncing() const { return held_->syncing; }

// MoveFileExW with MOVEFILE_WRITE_THROUGH returns only when the rename is on the disk.
Result<> OutputDirectory::Sync() { return Result<>::Ok(); }

Result<> OutputDirectory::FlushFiles() { return Result<>::Ok(); }

bool OutputDirectory::FlushesFilesTogether() { return false; }

bool OutputDirectory::ConcurrentCallsPay() { return false; }

namespace {

FileState StateOfInfo(const HandleInfo& info) {
  return {info.id, info.size, static_cast<std::int64_t>(info.write_time) * 100, 0};
}

}  // namespace

Result<FileState> OutputDirectory::StateAt(std::string_view name) const {
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Result<FileState>::Failed(file.reason);
  const RelativeOpen opened = held_->OpenFile(
      file.value, FILE_READ_ATTRIBUTES, FILE_OPEN,
      FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
  if (opened.handle == INVALID_HANDLE_VALUE) return FailedBy<FileState>(opened.error);
  const std::optional<HandleInfo> info = InfoOfHandle(opened.handle);
  const DWORD error = GetLastError();
  CloseHandle(opened.handle);
  if (!info) return FailedBy<FileState>(error);
  return Result<FileState>::Ok(StateOfInfo(*info));
}

Result<> OutputDirectory::ReplaceChecked(std::string_view from, std::string_view to,
                                         const std::optional<FileState>& checked) {
  // Windows has no rename that refuses a changed name: the name is looked at just before.
  const Result<FileState> now = StateAt(to);
  if (checked ? !now.ok() || !(now.value == *checked) : Stands(to)) {
    return Result<>::Failed(std::string(kChangedAfterCheck));
  }
  return Replace(from, to);
}

bool OutputDirectory::Stands(std::string_view name) const {
  const Result<std::wstring> file = held_->NameOf(name);
  return file.ok() && held_->AttributesAt(file.value) != INVALID_FILE_ATTRIBUTES;
}

Result<FileId> OutputDirectory::IdOf(std::string_view name) const {
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Result<FileId>::Failed(file.reason);
  const RelativeOpen opened =
      held_->OpenFile(file.value, FILE_READ_ATTRIBUTES, FILE_OPEN, FILE_OPEN_FOR_BACKUP_INTENT);
  if (opened.handle == INVALID_HANDLE_VALUE) return FailedBy<FileId>(opened.error);
  HANDLE handle = opened.handle;
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  const std::optional<HandleInfo> info = disk ? InfoOfHandle(handle) : std::nullopt;
  const DWORD error = GetLastError();
  CloseHandle(handle);
  if (!disk) return Result<FileId>::Failed("it is not a regular file");  // a device name
  if (!info) return FailedBy<FileId>(error);
  return Result<FileId>::Ok(info->id);
}

Opened OutputDirectory::OpenForWriting(std::string_view name, Creation creation) {
  if (held_->read_only_error != 0) {
    return Opened::Failed(Reason(held_->read_only_error), Scope::kDirectory, Refusal::kReadOnly);
  }
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Opened::Failed(file.reason, file.scope);
  // FILE_OPEN_REPARSE_POINT: a symbolic link or junction is opened itself, never what it
  // leads to, and then refused.
  const RelativeOpen opened = held_->OpenFile(
      file.value, GENERIC_READ | GENERIC_WRITE,
      creation == Creation::kNever ? FILE_OPEN : FILE_OPEN_IF,
      FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  if (opened.handle == INVALID_HANDLE_VALUE) {
    if (opened.error == ERROR_FILE_NOT_FOUND) {
      return Opened::Failed(Reason(opened.error), Scope::kName, Refusal::kAbsent);
    }
    const DWORD attributes = held_->AttributesAt(file.value);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      return Opened::Failed("it is a link", Scope::kName, Refusal::kLink);  // to a directory
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Opened::Failed("Is a directory", Scope::kName, Refusal::kDirectory);
    }
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(opened.error);
    // Access is denied both for a file that may not be written and for a directory that
    // lets nobody create files in it.
    if (opened.error == ERROR_ACCESS_DENIED && attributes == INVALID_FILE_ATTRIBUTES) {
      failed.scope = Scope::kDirectory;
    }
    if (opened.error == ERROR_ACCESS_DENIED || opened.error == ERROR_WRITE_PROTECT) {
      failed.refusal = Refusal::kReadOnly;
    }
    return failed;
  }
  HANDLE handle = opened.handle;
  // What was opened is looked at before anything is read from it or written to it.
  const char* refused = nullptr;
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    refused = "it is not a regular file";
  } else if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
             (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    return Opened::Failed("it is a link", Scope::kName, Refusal::kLink);
  } else if (!opened.created && !OpenedByItsOwnName(handle, file.value)) {
    refused = "it is the short name of another file";
  }
  if (refused != nullptr) {
    CloseHandle(handle);
    return Opened::Failed(refused);
  }
  return Opened::Ok(
      std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle), opened.created)));
}

Opened OutputDirectory::OpenForReading(std::string_view name) const {
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Opened::Failed(file.reason, file.scope);
  const RelativeOpen opened = held_->OpenFile(file.value, GENERIC_READ, FILE_OPEN,
                                              FILE_NON_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT);
  if (opened.handle == INVALID_HANDLE_VALUE) {
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(opened.error);
    if (opened.error == ERROR_FILE_NOT_FOUND) failed.refusal = Refusal::kAbsent;
    return failed;
  }
  HANDLE handle = opened.handle;
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      (AttributesOfHandle(handle) & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      !OpenedByItsOwnName(handle, file.value)) {
    CloseHandle(handle);  // only a regular file of this very name is compared
    return Opened::Failed("it is not a regular file");
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle), false)));
}

Opened OutputDirectory::CreateNew(std::string_view name) {
  if (held_->read_only_error != 0) {
    return Opened::Failed(Reason(held_->read_only_error), Scope::kDirectory);
  }
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Opened::Failed(file.reason, file.scope);
  const RelativeOpen opened = held_->OpenFile(file.value, GENERIC_READ | GENERIC_WRITE,
                                              FILE_CREATE, FILE_NON_DIRECTORY_FILE);
  if (opened.handle == INVALID_HANDLE_VALUE) {
    Opened failed = FailedBy<std::unique_ptr<OutputFile>>(opened.error);
    // Access is denied both for a name taken by a directory and for a directory that lets
    // nobody create files in it.
    if (opened.error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = held_->AttributesAt(file.value);
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        failed.scope = Scope::kDirectory;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        failed.reason = "Is a directory";
      }
    }
    return failed;
  }
  if (GetFileType(opened.handle) != FILE_TYPE_DISK) {
    CloseHandle(opened.handle);  // nothing was created
    return Opened::Failed("it is not a regular file");
  }
  return Opened::Ok(std::unique_ptr<OutputFile>(new OutputFile(FromHandle(opened.handle), true)));
}

Result<> OutputDirectory::Replace(std::string_view from, std::string_view to) {
  if (held_->read_only_error != 0) {
    return Result<>::Failed(Reason(held_->read_only_error), Scope::kDirectory);
  }
  const Result<std::wstring> from_file = held_->NameOf(from);
  const Result<std::wstring> to_file = held_->NameOf(to);
  if (!from_file.ok()) return Result<>::Failed(from_file.reason);
  if (!to_file.ok()) return Result<>::Failed(to_file.reason);
  // Renamed through a handle of the file, to a name in the directory held open. A file held
  // open without FILE_SHARE_DELETE (a virus scanner, an indexer looking at a file just
  // written) cannot be replaced until it is closed: a few tries wait that out.
  DWORD error = NO_ERROR;
  for (int attempt = 1; attempt <= kReplaceTries; ++attempt) {
    const RelativeOpen opened =
        held_->OpenFile(from_file.value, DELETE, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (opened.handle == INVALID_HANDLE_VALUE) return FailedBy(opened.error);
    error = RenameInDirectory(opened.handle, held_->directory, to_file.value);
    CloseHandle(opened.handle);
    if (error == NO_ERROR) return Result<>::Ok();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) break;
    if (attempt < kReplaceTries) Sleep(kReplaceRetryMs);
  }
  return FailedBy(error);
}

Result<> OutputDirectory::ForEachRegularFile(
    const std::function<bool(std::string_view name)>& each) const {
  // The held handle may not list the directory: a handle of its own, by the held path.
  HANDLE listing = CreateFileW(held_->path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE, kShareAll,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (listing == INVALID_HANDLE_VALUE) return FailedBy(GetLastError());
  // Room for some hundred entries a call, 8-byte aligned as the entries must be.
  std::vector<std::uint64_t> buffer(8 * 1024);
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  bool more = true;
  while (more &&
         GetFileInformationByHandleEx(listing, FileFullDirectoryInfo, buffer.data(), bytes)) {
    for (std::size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(
          reinterpret_cast<const char*>(buffer.data()) + at);
      constexpr DWORD kNotRegular = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT |
                                    FILE_ATTRIBUTE_DEVICE;
      if ((entry->FileAttributes & kNotRegular) == 0) {
        const std::string name =
            Narrow(std::wstring_view(entry->FileName, entry->FileNameLength / sizeof(WCHAR)));
        if (!name.empty() && !each(name)) {
          more = false;
          break;
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD error = GetLastError();
  CloseHandle(listing);
  if (more && error != ERROR_NO_MORE_FILES) return FailedBy(error);
  return Result<>::Ok();
}

Result<> OutputDirectory::Remove(std::string_view name) {
  if (held_->read_only_error != 0) {
    return Result<>::Failed(Reason(held_->read_only_error), Scope::kDirectory);
  }
  const Result<std::wstring> file = held_->NameOf(name);
  if (!file.ok()) return Result<>::Failed(file.reason);
  // Looked at and deleted through one handle, opened without following a final link:
  // what is removed is the regular file looked at.
  const RelativeOpen opened =
      held_->OpenFile(file.value, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN,
                      FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT);
  if (opened.handle == INVALID_HANDLE_VALUE) return FailedBy(opened.error);
  HANDLE handle = opened.handle;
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

LetterCase OutputDirectory::SystemLetterCase() const {
  // The directory's own flag (Windows 10 1803 and later): its class has the same number
  // in every SDK, while MinGW-w64 numbers it by the Windows version built for.
  constexpr auto kFileCaseSensitiveInfo = static_cast<FILE_INFO_BY_HANDLE_CLASS>(23);
  constexpr ULONG kCaseSensitiveDirectory = 0x1;  // FILE_CS_FLAG_CASE_SENSITIVE_DIR
  FILE_CASE_SENSITIVE_INFO directory{};
  if (GetFileInformationByHandleEx(held_->directory, kFileCaseSensitiveInfo, &directory,
                                   sizeof directory)) {
    return directory.Flags & kCaseSensitiveDirectory ? LetterCase::kCounts : LetterCase::kIgnored;
  }
  // A volume that cannot search by letter case ignores it everywhere (FAT, exFAT); one that
  // can may still ignore it for the names that this API looks up.
  DWORD flags = 0;
  if (GetVolumeInformationByHandleW(held_->directory, nullptr, 0, nullptr, nullptr, &flags,
                                    nullptr, 0) &&
      !(flags & FILE_CASE_SENSITIVE_SEARCH)) {
    return LetterCase::kIgnored;
  }
  return LetterCase::kUnknown;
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
  return Result<Info>::Ok({regular, info->id, info->size, info->links, {}});
}

Result<FileState> OutputFile::State() const {
  const std::optional<HandleInfo> info = InfoOfHandle(AsHandle(handle_));
  if (!info) return FailedBy<FileState>(GetLastError());
  return Result<FileState>::Ok(StateOfInfo(*info));
}

Result<> OutputFile::SetAccess(const FileAccess&) { return Result<>::Ok(); }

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
