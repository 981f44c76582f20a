// RunCommand on Windows: CreateProcessW with the standard streams redirected to unnamed
// temporary files (deleted by the system when closed), as the POSIX runner uses
// anonymous files, so a test sees the program write to a file, not a pipe.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <stdexcept>
#include <system_error>

#include "platform/utf16_windows.h"
#include "testkit/run_kelvane.h"

namespace kelvane::testkit {
namespace {

std::wstring Widen(std::string_view utf8) {
  std::optional<std::wstring> wide = platform::Widen(utf8);
  if (!wide) throw std::runtime_error("RunCommand: not UTF-8: " + std::string(utf8));
  return *std::move(wide);
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " +
                           std::system_category().message(static_cast<int>(GetLastError())));
}

// One argument as CommandLineToArgvW and the C runtime read it back: quoted when it holds
// a blank or a quote, with the backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A temporary file that the child inherits as one of its standard streams.
class StreamFile {
 public:
  StreamFile() {
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"kel", 0, name) == 0) {
      Fail("cannot name a temporary file");
    }
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    handle_ = CreateFileW(
        name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) Fail("cannot create a temporary file");
  }
  ~StreamFile() { CloseHandle(handle_); }
  StreamFile(const StreamFile&) = delete;
  StreamFile& operator=(const StreamFile&) = delete;

  HANDLE handle() const { return handle_; }

  void Fill(std::string_view bytes) {
    DWORD n = 0;
    if (!bytes.empty() &&
        (!WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr) ||
         n != bytes.size())) {
      Fail("cannot write a temporary file");
    }
    SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
  }

  std::string Contents() const {
    std::string all;
    char block[65536];
    for (std::uint64_t at = 0;;) {
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      DWORD n = 0;
      if (!ReadFile(handle_, block, sizeof block, &n, &position) || n == 0) return all;
      all.append(block, n);
      at += n;
    }
  }

 private:
  HANDLE handle_;
};

}  // namespace

TerminalRun RunOnTerminal(const std::vector<std::string>&, TerminalStreams,
                          std::optional<std::string_view>, const std::string&, int) {
  throw std::runtime_error("no pseudo-terminal on Windows");
}

RunResult RunCommand(const std::vector<std::string>& command,
                     std::optional<std::string_view> stdin_text, const std::string& cwd) {
  if (command.empty()) throw std::runtime_error("RunCommand: no command");
  std::wstring line;
  for (const std::string& word : command) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Widen(word));
  }
  return RunCommandLine(command[0], platform::Narrow(line), stdin_text, cwd);
}

RunResult RunCommandLine(const std::string& program_name, const std::string& command_line,
                         std::optional<std::string_view> stdin_text, const std::string& cwd) {
  StreamFile in, out, err;
  in.Fill(stdin_text.value_or(std::string_view()));  // no input: one that has ended at once

  std::wstring line = Widen(command_line);
  // A program named with a path is started from there; a bare name is searched for.
  const std::wstring program = Widen(program_name);
  const bool has_path = program_name.find_first_of("/\\") != std::string::npos;
  const std::wstring directory = Widen(cwd);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.handle();
  startup.hStdOutput = out.handle();
  startup.hStdError = err.handle();
  PROCESS_INFORMATION process{};
  // Wine now and then refuses a start with ERROR_INTERNAL_ERROR while the machine is busy
  // (one test in a few check runs); the same start a moment later succeeds. A few tries,
  // then the failure.
  bool started = false;
  for (int tries = 0; tries < 5 && !started; ++tries) {
    if (tries > 0) Sleep(200);
    started = CreateProcessW(has_path ? program.c_str() : nullptr, line.data(), nullptr, nullptr,
                             TRUE, 0, nullptr, directory.empty() ? nullptr : directory.c_str(),
                             &startup, &process) != FALSE;
    if (!started && GetLastError() != ERROR_INTERNAL_ERROR) break;
  }
  if (!started) Fail("cannot run " + program_name);
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);

  RunResult result;
  result.status = static_cast<int>(code);
  result.out = out.Contents();
  result.err = err.Contents();
  return result;
}

}  // namespace kelvane::testkit
