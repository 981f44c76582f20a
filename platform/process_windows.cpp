// The system seam on Windows, with the wide (UTF-16) Win32 API: every name crosses here
// from UTF-8 and back, so paths beyond ASCII work whatever the code page. Handles are
// binary throughout: the bytes written are the bytes given.

#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // Windows 7: CancelSynchronousIo, GetFileInformationByHandleEx
#endif
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>  // first: the other system headers build on it

#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/output_directory.h"

namespace kelvane::platform {
namespace {

#ifndef ERROR_DISK_QUOTA_EXCEEDED
#define ERROR_DISK_QUOTA_EXCEEDED 1295L  // missing from MinGW-w64's winerror.h
#endif

// The most bytes one ReadFile or WriteFile call is given.
constexpr DWORD kMaxTransfer = 1u << 20;

HANDLE AsHandle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
std::intptr_t FromHandle(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }
constexpr std::intptr_t kNoHandle = -1;  // INVALID_HANDLE_VALUE

// ---------------------------------------------------------------------------------------
// Text

// UTF-8 to UTF-16; false for bytes that are not UTF-8 (a name the system cannot take).
bool Widen(std::string_view utf8, std::wstring& wide) {
  wide.clear();
  if (utf8.empty()) return true;
  if (utf8.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  const int size = static_cast<int>(utf8.size());
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (n <= 0) return false;
  wide.resize(static_cast<std::size_t>(n));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n) == n;
}

std::string Narrow(std::wstring_view wide) {
  std::string utf8;
  if (wide.empty()) return utf8;
  const int size = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return utf8;
  utf8.resize(static_cast<std::size_t>(n));
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

// The system's wording of error, without the closing full stop. The common errors have a
// fixed English text (Windows' own), so the messages read the same in every language of
// Windows and under Wine; the rest come from the system, in English where it has that.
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
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                           reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0)
    n = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string reason;
  if (n != 0) reason = Narrow(std::wstring_view(text, n));
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  if (reason.empty()) reason = "System error " + std::to_string(error);
  return reason;
}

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

FileFailure Failure(DWORD error) { return FileFailure{ScopeOf(error), Reason(error)}; }
FileFailure NameFailure(std::string reason) { return FileFailure{Scope::kName, std::move(reason)}; }

bool IdOfHandle(HANDLE handle, FileId& id, DWORD* attributes = nullptr) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return false;
  id.volume = info.dwVolumeSerialNumber;
  id.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  if (attributes != nullptr) *attributes = info.dwFileAttributes;
  return true;
}

// The attributes of what a handle opened without following links stands for, reparse
// points included (GetFileInformationByHandle alone misses the reparse flag on some
// systems).
DWORD AttributesOfHandle(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag))
    return tag.FileAttributes;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(handle, &info)) return info.dwFileAttributes;
  return INVALID_FILE_ATTRIBUTES;
}

// ---------------------------------------------------------------------------------------
// Stop requests

std::atomic<int> g_stop{static_cast<int>(Stop::kNone)};
HANDLE g_main_thread = nullptr;  // the thread that installed the handler, whose waits to cancel
std::atomic<HANDLE> g_waiting{nullptr};  // a standard stream being read or written now

// How long the handler goes on cancelling the main thread's waits, and how often,
// milliseconds: a wait begun just after a stop request ends too, as with the POSIX poll.
constexpr DWORD kCancelForMs = 200;
constexpr DWORD kCancelEveryMs = 10;

// How long a wait for a pipe lasts before the stop request is looked at again,
// milliseconds.
constexpr DWORD kStopPollMs = 50;

void Record(Stop stop) {
  int none = static_cast<int>(Stop::kNone);
  g_stop.compare_exchange_strong(none, static_cast<int>(stop));
}

bool StopPending() { return g_stop.load() != static_cast<int>(Stop::kNone); }

// Runs in a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  const bool keyboard = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  Record(keyboard ? Stop::kBreak : Stop::kTerminate);
  // A read of the console or a pipe, a write to a full pipe, in the main thread comes back
  // with ERROR_OPERATION_ABORTED: cancelled by its handle (all that Wine cancels) and by
  // the thread. Only a wait of the standard streams is cancelled, never the write of an
  // ELM file, which is completed first.
  for (DWORD waited = 0; waited < kCancelForMs; waited += kCancelEveryMs) {
    if (HANDLE waiting = g_waiting.load(); waiting != nullptr) {
      CancelIoEx(waiting, nullptr);
      if (g_main_thread != nullptr) CancelSynchronousIo(g_main_thread);
    }
    Sleep(kCancelEveryMs);
  }
  if (!keyboard) {
    // Returning would end the process at once; waiting here lets the run complete the ELM
    // file in hand and end by EndByTerminationSignal, within the system's grace time.
    Sleep(INFINITE);
  }
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Standard streams

constexpr DWORD kStdIds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The handle of a C runtime descriptor; for 0, 1 and 2 the process's standard handles
// (which OpenClosedStandardStreams may have set after the runtime started).
HANDLE StreamHandle(int stream) {
  if (stream >= 0 && stream <= 2) return GetStdHandle(kStdIds[stream]);
  return reinterpret_cast<HANDLE>(_get_osfhandle(stream));
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

IoResult Ended() { return IoResult{Status::kEnd, 0, {}}; }
IoResult Interrupted(std::size_t size = 0) { return IoResult{Status::kInterrupted, size, {}}; }
IoResult Failed(DWORD error, std::size_t size = 0) {
  return IoResult{Status::kFailed, size, Reason(error)};
}

// A read that failed or came back empty: a stop request (a cancelled read may come back
// empty, as at the end, under Wine), the end of a pipe or file, or a failure.
IoResult ReadFailure(DWORD error) {
  if (error == ERROR_OPERATION_ABORTED || StopPending()) return Interrupted();
  if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF || error == NO_ERROR) return Ended();
  return Failed(error);
}

// One ReadFile of handle: kOk with size >= 1, kEnd, kInterrupted or kFailed.
IoResult ReadHandle(HANDLE handle, char* data, std::size_t size) {
  DWORD got = 0;
  if (!ReadFile(handle, data, static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer)), &got,
                nullptr)) {
    return ReadFailure(GetLastError());
  }
  if (got == 0) return ReadFailure(NO_ERROR);
  return IoResult{Status::kOk, got, {}};
}

// Marks handle as the one a read or write may wait on, for the handler to cancel.
class Waiting {
 public:
  explicit Waiting(HANDLE handle) { g_waiting.store(handle); }
  ~Waiting() { g_waiting.store(nullptr); }
  Waiting(const Waiting&) = delete;
  Waiting& operator=(const Waiting&) = delete;
};

enum class PipeWait { kReady, kStopped, kUnknown };

// Waits until the pipe has bytes to read or is closed, or a stop request arrives; kUnknown
// for a pipe that cannot be looked into (a Linux pipe under Wine).
PipeWait WaitForPipe(HANDLE pipe) {
  for (;;) {
    if (StopPending()) return PipeWait::kStopped;
    DWORD available = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) {
      return GetLastError() == ERROR_BROKEN_PIPE ? PipeWait::kReady : PipeWait::kUnknown;
    }
    if (available > 0) return PipeWait::kReady;
    Sleep(kStopPollMs);
  }
}

// The reads of a pipe that can neither be looked into nor cancelled (Wine does neither for
// a Linux pipe) run in a thread of their own, so that the caller's wait ends at a stop
// request; what a read brings after that is handed out by the next one.
class PipeReader {
 public:
  explicit PipeReader(HANDLE pipe) : pipe_(pipe) {
    std::thread([this] { Run(); }).detach();
  }

  IoResult Read(char* data, std::size_t size) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (pos_ == bytes_.size() && !done_) {
      asked_ = true;
      changed_.notify_all();
      while (!done_) {
        if (StopPending()) return Interrupted();
        changed_.wait_for(lock, std::chrono::milliseconds(kStopPollMs));
      }
    }
    if (pos_ < bytes_.size()) {
      const std::size_t n = std::min(size, bytes_.size() - pos_);
      std::copy_n(bytes_.data() + pos_, n, data);
      pos_ += n;
      if (pos_ == bytes_.size() && last_.status == Status::kOk) done_ = false;  // read on
      return IoResult{Status::kOk, n, {}};
    }
    return last_;  // the end or a failure, for good
  }

 private:
  static IoResult Interrupted() { return IoResult{Status::kInterrupted, 0, {}}; }

  void Run() {
    std::vector<char> block(64 * 1024);
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return asked_; });
        asked_ = false;
      }
      DWORD got = 0;
      const BOOL ok =
          ReadFile(pipe_, block.data(), static_cast<DWORD>(block.size()), &got, nullptr);
      const DWORD error = GetLastError();
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_.assign(block.data(), ok ? got : 0);
      pos_ = 0;
      if (ok && got > 0) {
        last_ = IoResult{Status::kOk, 0, {}};
      } else if (!ok && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
        last_ = IoResult{Status::kFailed, 0, Reason(error)};
      } else {
        last_ = IoResult{Status::kEnd, 0, {}};
      }
      done_ = true;
      changed_.notify_all();
      if (last_.status != Status::kOk) return;
    }
  }

  HANDLE pipe_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool asked_ = false;  // a read is wanted
  bool done_ = false;   // a read has come back and its bytes (or its end) are here
  std::string bytes_;
  std::size_t pos_ = 0;
  IoResult last_;
};

// The reader thread of each pipe that needs one; never ended, as its read may never end.
IoResult ReadThroughThread(HANDLE pipe, char* data, std::size_t size) {
  static std::mutex readers_mutex;
  static std::map<HANDLE, PipeReader*> readers;
  PipeReader* reader;
  {
    std::lock_guard<std::mutex> lock(readers_mutex);
    PipeReader*& slot = readers[pipe];
    if (slot == nullptr) slot = new PipeReader(pipe);
    reader = slot;
  }
  return reader->Read(data, size);
}

// Writes to a pipe what fits without waiting: its handle is switched to PIPE_NOWAIT for
// the call. A pipe that cannot be switched (a Linux pipe under Wine) is written as ever.
bool WriteWithoutWaiting(HANDLE pipe, const char* data, DWORD size, DWORD& written) {
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (!SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr))
    return WriteFile(pipe, data, size, &written, nullptr);
  const BOOL ok = WriteFile(pipe, data, size, &written, nullptr);
  const DWORD error = GetLastError();
  mode = PIPE_READMODE_BYTE | PIPE_WAIT;
  SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
  if (!ok) {
    written = 0;
    SetLastError(error);
  }
  return ok;
}

// The console typed in line mode: the system echoes, edits (Backspace, the arrow keys) and
// hands over the line when Enter is pressed; it arrives in UTF-16 and leaves as UTF-8.
class ConsoleLines {
 public:
  IoResult Read(HANDLE console, char* data, std::size_t size) {
    while (pos_ == bytes_.size()) {
      if (ended_) return Ended();
      IoResult filled = Fill(console);
      if (filled.status != Status::kOk) return filled;
    }
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, data);
    pos_ += n;
    return IoResult{Status::kOk, n, {}};
  }

 private:
  IoResult Fill(HANDLE console) {
    DWORD mode;
    if (GetConsoleMode(console, &mode)) {
      const DWORD line_mode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
      if ((mode & line_mode) != line_mode) SetConsoleMode(console, mode | line_mode);
    }
    // Waits for the first key of the line; Ctrl-C and the handler end ReadConsoleW itself.
    while (WaitForSingleObject(console, kStopPollMs) == WAIT_TIMEOUT) {
      if (StopPending()) return Interrupted();
    }
    if (StopPending()) return Interrupted();
    wchar_t chars[4096];
    std::size_t have = 0;
    if (held_ != 0) chars[have++] = held_;
    held_ = 0;
    DWORD got = 0;
    if (!ReadConsoleW(console, chars + have, static_cast<DWORD>(std::size(chars) - have), &got,
                      nullptr)) {
      return ReadFailure(GetLastError());
    }
    if (got == 0 && have == 0) {
      // Ctrl-C discards the line typed so far; its handler may record the stop a moment
      // after the read came back.
      for (int i = 0; i < 20 && !StopPending(); ++i) Sleep(10);
      return StopPending() ? Interrupted() : IoResult{Status::kOk, 0, {}};
    }
    have += got;
    if (chars[0] == L'\x1A') {
      // Ctrl-Z at the start of a line ends the input, as for every console program.
      ended_ = true;
      return Ended();
    }
    // A surrogate pair cut by the end of the buffer waits for its second half.
    if (have > 1 && IS_HIGH_SURROGATE(chars[have - 1])) held_ = chars[--have];
    bytes_ = Narrow(std::wstring_view(chars, have));
    pos_ = 0;
    return IoResult{Status::kOk, bytes_.size(), {}};
  }

  std::string bytes_;
  std::size_t pos_ = 0;
  wchar_t held_ = 0;
  bool ended_ = false;
};

ConsoleLines g_console_lines;

// ---------------------------------------------------------------------------------------
// Files

// The path of name in the directory path; false for a name that is no plain file name (a
// separator, a drive or stream colon, a NUL) or that is not UTF-8.
bool NamePath(const std::string& directory, std::string_view name, std::wstring& path,
              FileFailure& failure) {
  if (name.empty() || name.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos) {
    failure = Failure(ERROR_INVALID_NAME);
    return false;
  }
  std::wstring wide_name;
  if (!Widen(directory, path) || !Widen(name, wide_name)) {
    failure = Failure(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  if (!path.empty() && path.back() != L'\\') path += L'\\';
  path += wide_name;
  return true;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens path with access without following a final link; only a regular disk file is kept.
HANDLE OpenRegular(const std::wstring& path, DWORD access, FileId& id, FileFailure& failure) {
  HANDLE handle = CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    failure = Failure(GetLastError());
    return nullptr;
  }
  const DWORD attributes = AttributesOfHandle(handle);
  const char* refusal = nullptr;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    refusal = "it is not a regular file";  // a device name such as NUL or CON
  } else if (attributes == INVALID_FILE_ATTRIBUTES || !IdOfHandle(handle, id)) {
    failure = Failure(GetLastError());
    CloseHandle(handle);
    return nullptr;
  } else if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    refusal = "it is a link";
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    refusal = "Is a directory";
  }
  if (refusal != nullptr) {
    failure = NameFailure(refusal);
    CloseHandle(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Process

std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 1; i < count; ++i) arguments.push_back(Narrow(wide[i]));
    LocalFree(wide);
    return arguments;
  }
  for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
  return arguments;
}

void OpenClosedStandardStreams() {
  for (int stream = 0; stream <= 2; ++stream) {
    HANDLE handle = GetStdHandle(kStdIds[stream]);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
      SetLastError(NO_ERROR);
      if (GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR) continue;
    }
    const DWORD access = stream == 0 ? GENERIC_READ : GENERIC_WRITE;
    HANDLE null = CreateFileW(L"NUL", access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) SetStdHandle(kStdIds[stream], null);
  }
}

void CatchStopSignals() {
  if (g_main_thread == nullptr) {
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &g_main_thread, 0,
                    FALSE, DUPLICATE_SAME_ACCESS);
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // No dialog boxes for a drive without a disk: the call fails and says so.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
}

bool StopRequested() { return StopPending(); }

Stop TakeStop() { return static_cast<Stop>(g_stop.exchange(static_cast<int>(Stop::kNone))); }

void EndByTerminationSignal() { ExitProcess(1); }

// ---------------------------------------------------------------------------------------
// Standard streams

bool IsTerminal(int stream) { return IsConsole(StreamHandle(stream)); }

IoResult ReadStream(int stream, char* data, std::size_t size) {
  HANDLE in = StreamHandle(stream);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return Failed(ERROR_INVALID_HANDLE);
  Waiting waiting(in);
  if (IsConsole(in)) {
    for (;;) {
      IoResult result = g_console_lines.Read(in, data, size);
      if (result.status != Status::kOk || result.size > 0) return result;
    }
  }
  if (GetFileType(in) == FILE_TYPE_PIPE) {
    switch (WaitForPipe(in)) {
      case PipeWait::kStopped:
        return Interrupted();
      case PipeWait::kUnknown:
        return ReadThroughThread(in, data, size);
      case PipeWait::kReady:
        break;
    }
  }
  if (StopPending()) return Interrupted();
  return ReadHandle(in, data, size);
}

IoResult WriteStream(int stream, const char* data, std::size_t size, bool wait) {
  HANDLE out = StreamHandle(stream);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return Failed(ERROR_INVALID_HANDLE);
  const bool pipe = GetFileType(out) == FILE_TYPE_PIPE;
  Waiting waiting(out);
  std::size_t written = 0;
  while (written < size) {
    DWORD n = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - written, kMaxTransfer));
    if (pipe && (!wait || StopPending())) {
      // A full pipe must not hold up the last words of a stopped run.
      if (!WriteWithoutWaiting(out, data + written, chunk, n)) {
        const DWORD error = GetLastError();
        if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return Failed(error, written);
        return Interrupted(written);
      }
      if (n == 0) return Interrupted(written);
    } else if (!WriteFile(out, data + written, chunk, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_OPERATION_ABORTED) return Interrupted(written);
      return Failed(error, written);
    }
    if (n == 0) return Failed(ERROR_WRITE_FAULT, written);
    written += n;
  }
  return IoResult{Status::kOk, written, {}};
}

// ---------------------------------------------------------------------------------------
// Input files

InputFile::Opened InputFile::Open(const std::string& path) {
  std::wstring wide;
  if (!Widen(path, wide) || wide.empty()) {
    return Opened{Status::kFailed, nullptr,
                  Reason(wide.empty() ? ERROR_FILE_NOT_FOUND : ERROR_NO_UNICODE_TRANSLATION)};
  }
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return Opened{Status::kFailed, nullptr, "Is a directory"};
    }
    return Opened{Status::kFailed, nullptr, Reason(error)};
  }
  return OpenedOn(FromHandle(handle));
}

InputFile::Opened InputFile::OpenStandardInput() {
  HANDLE own = INVALID_HANDLE_VALUE;
  if (!DuplicateHandle(GetCurrentProcess(), GetStdHandle(STD_INPUT_HANDLE), GetCurrentProcess(),
                       &own, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return Opened{Status::kFailed, nullptr, Reason(GetLastError())};
  }
  return OpenedOn(FromHandle(own));
}

InputFile::Opened InputFile::OpenedOn(std::intptr_t opened) {
  HANDLE handle = AsHandle(opened);
  FileId id;
  std::uint64_t size = 0;
  bool disk = GetFileType(handle) == FILE_TYPE_DISK;
  if (disk) {
    DWORD attributes = 0;
    LARGE_INTEGER bytes;
    if (!IdOfHandle(handle, id, &attributes) || !GetFileSizeEx(handle, &bytes)) {
      const DWORD error = GetLastError();
      CloseHandle(handle);
      return Opened{Status::kFailed, nullptr, Reason(error)};
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
      CloseHandle(handle);
      return Opened{Status::kFailed, nullptr, "Is a directory"};
    }
    // A file read from elsewhere than its start (standard input after another reader) is
    // read on as a stream: its size and a rewind would be wrong.
    LARGE_INTEGER zero{}, at{};
    disk = SetFilePointerEx(handle, zero, &at, FILE_CURRENT) && at.QuadPart == 0;
    size = disk ? static_cast<std::uint64_t>(bytes.QuadPart) : 0;
  }
  return Opened{Status::kOk,
                std::unique_ptr<InputFile>(new InputFile(FromHandle(handle), disk, id, size)),
                {}};
}

InputFile::InputFile(InputFile&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      regular_(other.regular_),
      id_(other.id_),
      size_(other.size_) {}

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    regular_ = other.regular_;
    id_ = other.id_;
    size_ = other.size_;
  }
  return *this;
}

InputFile::~InputFile() {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

IoResult InputFile::Read(char* data, std::size_t size) {
  return ReadHandle(AsHandle(handle_), data, size);
}

bool InputFile::Rewind(std::string& reason) {
  LARGE_INTEGER start{};
  if (!regular_) {
    reason = "it is not a regular file";
    return false;
  }
  if (!SetFilePointerEx(AsHandle(handle_), start, nullptr, FILE_BEGIN)) {
    reason = Reason(GetLastError());
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// The output directory

OutputDirectory::Opened OutputDirectory::Open(const std::string& path) {
  std::wstring wide;
  if (!Widen(path.empty() ? std::string(".") : path, wide)) {
    return Opened{Status::kFailed, nullptr, false, Reason(ERROR_NO_UNICODE_TRANSLATION)};
  }
  // Files are then made by absolute path: a later change of the current directory does not
  // move the run's output.
  DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  DWORD length = needed == 0 ? 0 : GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed)
    return Opened{Status::kFailed, nullptr, false, Reason(GetLastError())};
  full.resize(length);

  HANDLE handle = CreateFileW(full.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return Opened{Status::kFailed, nullptr, false, Reason(GetLastError())};
  FileId id;
  DWORD attributes = 0;
  if (!IdOfHandle(handle, id, &attributes)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Opened{Status::kFailed, nullptr, false, Reason(error)};
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CloseHandle(handle);
    return Opened{Status::kFailed, nullptr, false, "Not a directory"};
  }

  // The lock: a named mutex for this directory, whichever name or link it was reached by.
  // It exists while a process holds a handle to it, and the system closes the handles of
  // a process when it ends, however it ends.
  wchar_t lock_name[64];
  std::swprintf(lock_name, std::size(lock_name), L"Local\\kelvane-%08llx-%016llx",
                static_cast<unsigned long long>(id.volume),
                static_cast<unsigned long long>(id.index));
  HANDLE lock = CreateMutexW(nullptr, FALSE, lock_name);
  const DWORD error = GetLastError();
  if (lock == nullptr || error == ERROR_ALREADY_EXISTS) {
    if (lock != nullptr) CloseHandle(lock);
    CloseHandle(handle);
    if (lock == nullptr) return Opened{Status::kFailed, nullptr, false, Reason(error)};
    return Opened{Status::kFailed, nullptr, true, "Another run is writing into this directory"};
  }
  std::unique_ptr<OutputDirectory> directory(new OutputDirectory(FromHandle(handle), Narrow(full)));
  directory->lock_ = FromHandle(lock);
  return Opened{Status::kOk, std::move(directory), false, {}};
}

OutputDirectory::OutputDirectory(OutputDirectory&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      path_(std::move(other.path_)),
      lock_(std::exchange(other.lock_, kNoHandle)) {}

OutputDirectory& OutputDirectory::operator=(OutputDirectory&& other) noexcept {
  if (this != &other) {
    if (lock_ != kNoHandle) CloseHandle(AsHandle(lock_));
    if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
    handle_ = std::exchange(other.handle_, kNoHandle);
    path_ = std::move(other.path_);
    lock_ = std::exchange(other.lock_, kNoHandle);
  }
  return *this;
}

OutputDirectory::~OutputDirectory() {
  if (lock_ != kNoHandle) CloseHandle(AsHandle(lock_));
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

bool OutputDirectory::IgnoresLetterCase() {
  std::string name = "kelvane-letter-case-" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(GetTickCount64());
  std::wstring lower, upper;
  FileFailure failure;
  if (!NamePath(path_, name, lower, failure)) return false;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
  if (!NamePath(path_, name, upper, failure)) return false;
  // Deleted by the system when the handle closes, even if the process dies meanwhile.
  HANDLE probe = CreateFileW(lower.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return false;
  const bool ignores = GetFileAttributesW(upper.c_str()) != INVALID_FILE_ATTRIBUTES;
  CloseHandle(probe);
  return ignores;
}

bool OutputDirectory::IdOf(std::string_view name, FileId& id) const {
  std::wstring path;
  FileFailure failure;
  if (!NamePath(path_, name, path, failure)) return false;
  HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileType(handle) == FILE_TYPE_DISK && IdOfHandle(handle, id);
  CloseHandle(handle);
  return known;
}

std::unique_ptr<OutputFile> OutputDirectory::OpenForWriting(std::string_view name, Refusal& refusal,
                                                            FileFailure& failure, bool& created) {
  refusal = Refusal::kFailed;
  created = false;
  std::wstring path;
  if (!NamePath(path_, name, path, failure)) return nullptr;
  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link or junction is opened itself, never what
  // it leads to, and then refused.
  HANDLE handle =
      CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      refusal = Refusal::kLink;  // to a directory
      return nullptr;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      refusal = Refusal::kDirectory;
      failure = NameFailure("Is a directory");
      return nullptr;
    }
    failure = Failure(error);
    // Access is denied both for a file that may not be written and for a directory that
    // lets nobody create files in it.
    if (error == ERROR_ACCESS_DENIED && attributes == INVALID_FILE_ATTRIBUTES)
      failure.scope = Scope::kDirectory;
    return nullptr;
  }
  // OPEN_ALWAYS tells an existing file by ERROR_ALREADY_EXISTS; a device name (NUL, CON)
  // opens its device, which Examine tells from a regular file.
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  created = !existed && GetFileType(handle) == FILE_TYPE_DISK;

  FILE_ATTRIBUTE_TAG_INFO tag;
  if (GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    CloseHandle(handle);
    refusal = Refusal::kLink;
    return nullptr;
  }
  refusal = Refusal::kNone;
  return std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle)));
}

std::unique_ptr<OutputFile> OutputDirectory::CreateNew(std::string_view name,
                                                       FileFailure& failure) {
  std::wstring path;
  if (!NamePath(path_, name, path, failure)) return nullptr;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    failure = Failure(error);
    // Access is denied both for a name taken by a directory and for a directory that lets
    // nobody create files in it.
    if (error == ERROR_ACCESS_DENIED) {
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) {
        failure.scope = Scope::kDirectory;
      } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        failure.reason = "Is a directory";
      }
    }
    return nullptr;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);  // a device name: nothing was created
    failure = NameFailure("it is not a regular file");
    return nullptr;
  }
  return std::unique_ptr<OutputFile>(new OutputFile(FromHandle(handle)));
}

bool OutputDirectory::Replace(std::string_view from, std::string_view to, FileFailure& failure) {
  std::wstring from_path, to_path;
  if (!NamePath(path_, from, from_path, failure) || !NamePath(path_, to, to_path, failure))
    return false;
  if (!MoveFileExW(from_path.c_str(), to_path.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = Failure(GetLastError());
    return false;
  }
  return true;
}

bool OutputDirectory::Remove(std::string_view name) {
  std::wstring path;
  FileFailure failure;
  if (!NamePath(path_, name, path, failure)) return false;
  // Checked and deleted through one handle: what is removed is the regular file looked at.
  FileId id;
  HANDLE handle = OpenRegular(path, DELETE | FILE_READ_ATTRIBUTES, id, failure);
  if (handle == nullptr) return false;
  FILE_DISPOSITION_INFO disposition{TRUE};
  const bool removed =
      SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
  CloseHandle(handle);
  return removed;
}

// ---------------------------------------------------------------------------------------
// Output files

OutputFile::~OutputFile() {
  if (handle_ != kNoHandle) CloseHandle(AsHandle(handle_));
}

bool OutputFile::Examine(Info& info) const {
  BY_HANDLE_FILE_INFORMATION file;
  if (GetFileType(AsHandle(handle_)) != FILE_TYPE_DISK) {
    info = Info{};  // a device
    return true;
  }
  if (!GetFileInformationByHandle(AsHandle(handle_), &file)) return false;
  info.regular =
      (file.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
  info.id.volume = file.dwVolumeSerialNumber;
  info.id.index = (static_cast<std::uint64_t>(file.nFileIndexHigh) << 32) | file.nFileIndexLow;
  info.size = (static_cast<std::uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
  return true;
}

std::ptrdiff_t OutputFile::ReadStart(char* data, std::size_t size) {
  OVERLAPPED at{};  // offset 0
  DWORD n = 0;
  if (!ReadFile(AsHandle(handle_), data,
                static_cast<DWORD>(std::min<std::size_t>(size, kMaxTransfer)), &n, &at)) {
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(n);
}

bool OutputFile::WriteStart(const char* data, std::size_t size, FileFailure& failure) {
  if (size > kMaxTransfer) {
    failure = Failure(ERROR_INVALID_PARAMETER);
    return false;
  }
  OVERLAPPED at{};
  DWORD n = 0;
  if (!WriteFile(AsHandle(handle_), data, static_cast<DWORD>(size), &n, &at)) {
    failure = Failure(GetLastError());
    return false;
  }
  if (n != size) {
    failure = Failure(ERROR_HANDLE_DISK_FULL);
    return false;
  }
  return true;
}

bool OutputFile::Truncate(std::size_t size, FileFailure& failure) {
  LARGE_INTEGER end;
  end.QuadPart = static_cast<LONGLONG>(size);
  if (!SetFilePointerEx(AsHandle(handle_), end, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(AsHandle(handle_))) {
    failure = Failure(GetLastError());
    return false;
  }
  return true;
}

bool OutputFile::Close(FileFailure& failure) {
  if (handle_ == kNoHandle) return true;
  HANDLE handle = AsHandle(std::exchange(handle_, kNoHandle));
  if (!CloseHandle(handle)) {
    failure = Failure(GetLastError());
    return false;
  }
  return true;
}

}  // namespace kelvane::platform
