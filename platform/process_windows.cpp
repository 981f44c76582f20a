// The process on Windows: the wide command line with * and ? expanded in unquoted inputs,
// the console's control events as stop requests, and the standard streams, which may be a
// console, a pipe or a file.

#include "platform/process.h"

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <io.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>

#include "platform/command_line_windows.h"
#include "platform/utf16_windows.h"
#include "platform/wine_pipe_reader.h"

namespace kelvane::platform {
namespace {

using namespace windows;
using Bytes = Result<std::size_t>;

Bytes FailedBy(DWORD error, std::size_t done = 0) {
  // A pipe whose reader has closed it, or is closing it.
  const bool closed_pipe = error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
  return Bytes::Failed(Reason(error), Scope::kName,
                       closed_pipe ? Refusal::kClosedPipe : Refusal::kNone, done);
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
  Bytes Read(HANDLE console, char* data, std::size_t size) {
    while (pos_ == bytes_.size()) {
      if (ended_) return Bytes::Ended();
      Bytes filled = Fill(console);
      if (!filled.ok()) return filled;
    }
    const std::size_t n = std::min(size, bytes_.size() - pos_);
    std::copy_n(bytes_.data() + pos_, n, data);
    pos_ += n;
    return Bytes::Ok(n);
  }

 private:
  Bytes Fill(HANDLE console) {
    DWORD mode;
    if (GetConsoleMode(console, &mode)) {
      const DWORD line_mode = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
      if ((mode & line_mode) != line_mode) SetConsoleMode(console, mode | line_mode);
    }
    // Waits for the first key of the line; Ctrl-C and the handler end ReadConsoleW itself.
    while (WaitForSingleObject(console, kStopPollMs) == WAIT_TIMEOUT) {
      if (StopPending()) return Bytes::Interrupted();
    }
    if (StopPending()) return Bytes::Interrupted();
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
      return StopPending() ? Bytes::Interrupted() : Bytes::Ok(0);
    }
    have += got;
    if (chars[0] == L'\x1A') {
      // Ctrl-Z at the start of a line ends the input, as for every console program.
      ended_ = true;
      return Bytes::Ended();
    }
    // A surrogate pair cut by the end of the buffer waits for its second half.
    if (have > 1 && IS_HIGH_SURROGATE(chars[have - 1])) held_ = chars[--have];
    bytes_ = Narrow(std::wstring_view(chars, have));
    pos_ = 0;
    return Bytes::Ok(bytes_.size());
  }

  std::string bytes_;
  std::size_t pos_ = 0;
  wchar_t held_ = 0;
  bool ended_ = false;
};

ConsoleLines g_console_lines;

}  // namespace

// ---------------------------------------------------------------------------------------
// Process

std::vector<std::string> Arguments(int argc, char** argv,
                                   std::span<const std::string_view> options_with_value) {
  const wchar_t* line = GetCommandLineW();
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(line, &count);
  if (wide == nullptr) {
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  // The system's split gives the texts; Kelvane's own adds which were quoted. Should the
  // two ever differ, no argument is taken for unquoted and nothing is expanded.
  std::vector<windows::CommandArgument> split = windows::SplitCommandLine(line);
  const bool same = split.size() == static_cast<std::size_t>(count) &&
                    std::equal(split.begin() + 1, split.end(), wide + 1,
                               [](const windows::CommandArgument& a, const wchar_t* b) {
                                 return a.text == std::wstring_view(b);
                               });
  std::vector<windows::CommandArgument> given;
  for (int i = 1; i < count; ++i) given.push_back({wide[i], !same || split[i].quoted});
  LocalFree(wide);
  return windows::ExpandWildcards(given, options_with_value);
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

void LeaveStopSignalsToMainThread() {}

bool StopRequested() { return StopPending(); }

Stop TakeStop() { return static_cast<Stop>(g_stop.exchange(static_cast<int>(Stop::kNone))); }

void EndByStop(Stop stop) { ExitProcess(stop == Stop::kBreak ? 255 : 1); }

void EndByClosedPipe() { ExitProcess(1); }

// ---------------------------------------------------------------------------------------
// Standard streams

std::string FullPath(const std::string& path) {
  const std::optional<std::wstring> wide = Widen(path.empty() ? "." : path);
  if (!wide) return path;
  const DWORD needed = GetFullPathNameW(wide->c_str(), 0, nullptr, nullptr);
  std::wstring full(needed, L'\0');
  const DWORD length =
      needed == 0 ? 0 : GetFullPathNameW(wide->c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return Narrow(full);
}

bool HasConsoleOfItsOwn() {
  // Two entries: one more than a console of its own holds.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1) return false;
  // Output into a file is read there, not in the window; input from a file types no Enter.
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_DISK &&
         GetFileType(GetStdHandle(STD_INPUT_HANDLE)) != FILE_TYPE_DISK;
}

bool IsTerminal(int stream) { return IsConsole(StreamHandle(stream)); }

bool TerminalShowsControlKeys(int) { return false; }

std::size_t TerminalColumns(int stream) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(StreamHandle(stream), &info)) return 0;
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

Bytes ReadStream(int stream, char* data, std::size_t size) {
  HANDLE in = StreamHandle(stream);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return FailedBy(ERROR_INVALID_HANDLE);
  Waiting waiting(in);
  if (IsConsole(in)) {
    for (;;) {
      Bytes result = g_console_lines.Read(in, data, size);
      if (!result.ok() || result.value > 0) return result;
    }
  }
  if (GetFileType(in) == FILE_TYPE_PIPE) {
    switch (WaitForPipe(in)) {
      case PipeWait::kStopped:
        return Bytes::Interrupted();
      case PipeWait::kUnknown:
        return ReadThroughThread(in, data, size);
      case PipeWait::kReady:
        break;
    }
  }
  if (StopPending()) return Bytes::Interrupted();
  return ReadHandle(in, data, size);
}

Bytes WriteStream(int stream, const char* data, std::size_t size, bool wait) {
  HANDLE out = StreamHandle(stream);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return FailedBy(ERROR_INVALID_HANDLE);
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
        if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE) return FailedBy(error, written);
        return Bytes::Interrupted(written);
      }
      if (n == 0) return Bytes::Interrupted(written);
    } else if (!WriteFile(out, data + written, chunk, &n, nullptr)) {
      const DWORD error = GetLastError();
      if (error == ERROR_OPERATION_ABORTED) return Bytes::Interrupted(written);
      return FailedBy(error, written);
    }
    if (n == 0) return FailedBy(ERROR_WRITE_FAULT, written);
    written += n;
  }
  return Bytes::Ok(written);
}

}  // namespace kelvane::platform
