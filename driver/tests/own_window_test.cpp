// kelvane.exe in a console window of its own, as Explorer starts it (a double-click, a
// file dropped on it), against a run from cmd. Under Wine, as far as it allows: the
// program is started with a new console that no other process shares, one without a
// window (CREATE_NO_WINDOW; a console with a window makes Wine start a desktop process,
// which takes this test's standard error along and keeps CTest waiting on it); its
// standard streams are pipes, so the test reads what the window would show and types the
// Enter.

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/process.h"
#include "platform/utf16_windows.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane {
namespace {

using namespace std::chrono_literals;

const std::string kMpcorb = KELVANE_TESTDATA "/mpcorb/skychart-2019-10-13-first12.DAT";
const std::string kPrompt = " Press Enter to close this window. ";
// The program as a Windows path, which cmd takes where it would read "/..." as a switch.
const std::string kExe = platform::FullPath(KELVANE_EXE);

// A program started with a console of its own, its standard input and both output streams
// on pipes that this side holds.
class OwnConsoleRun {
 public:
  OwnConsoleRun(const std::string& command_line, const std::string& cwd) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_in = nullptr, child_out = nullptr;
    if (!CreatePipe(&child_in, &in_, &inherited, 0) ||
        !CreatePipe(&out_, &child_out, &inherited, 0)) {
      throw std::runtime_error("no pipe");
    }
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    // The program inherits the pipes alone, never CTest's of this process.
    for (DWORD own : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
      SetHandleInformation(GetStdHandle(own), HANDLE_FLAG_INHERIT, 0);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_out;
    std::wstring line = *platform::Widen(command_line);
    const std::wstring directory = *platform::Widen(cwd);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, directory.c_str(),
                                        &startup, &process);
    CloseHandle(child_in);
    CloseHandle(child_out);
    if (!started) throw std::runtime_error("cannot start " + command_line);
    CloseHandle(process.hThread);
    process_ = process.hProcess;
  }
  ~OwnConsoleRun() {
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
    CloseHandle(in_);
    CloseHandle(out_);
  }
  OwnConsoleRun(const OwnConsoleRun&) = delete;
  OwnConsoleRun& operator=(const OwnConsoleRun&) = delete;

  // Reads the output until it ends with tail or the program has ended, for at most limit.
  // Returns: whether it ends with tail.
  bool ReadUntil(const std::string& tail, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!out.ends_with(tail) && std::chrono::steady_clock::now() < until) {
      DWORD available = 0;
      if (!PeekNamedPipe(out_, nullptr, 0, nullptr, &available, nullptr)) break;  // ended
      if (available == 0) {
        Sleep(10);
        continue;
      }
      std::string block(available, '\0');
      DWORD got = 0;
      if (!ReadFile(out_, block.data(), available, &got, nullptr)) break;
      out.append(block, 0, got);
    }
    return out.ends_with(tail);
  }

  void Type(const std::string& text) {
    DWORD written = 0;
    WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // The exit status once the program has ended within limit; nothing while it runs on.
  std::optional<int> Ended(std::chrono::milliseconds limit) {
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
  }

  std::string out;  // standard output and standard error, as the window shows them

 private:
  HANDLE in_ = nullptr, out_ = nullptr, process_ = nullptr;
};

struct WindowCase {
  std::string arguments;
  std::string where;  // the line naming the folder, empty when none is due
  const char* why;
};

// The fault guarded: started from Explorer, the window closed before its last lines could
// be read, and nothing said where the ELM files had gone.
TEST(Driver, WindowOfItsOwnWaitsForEnterAfterNamingTheFolder) {
  testkit::ScopedTempDir dir;
  testkit::WriteFileBytes(dir.PathOf("MPCORB.DAT"), testkit::ReadFileBytes(kMpcorb));
  const std::string folder = platform::FullPath(dir.path());
  const WindowCase cases[] = {
      {" MPCORB.DAT", " The ELM files are in " + folder + "\n",
       "a file dropped on kelvane.exe: converted, the folder named under the summary"},
      {"", "", "a double-click: the help text, and no folder to name"},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.why);
    OwnConsoleRun run("\"" + kExe + "\"" + c.arguments, dir.path());
    ASSERT_TRUE(run.ReadUntil(kPrompt, 20s)) << run.out;
    EXPECT_TRUE(run.out.ends_with(c.where + kPrompt)) << run.out;
    if (c.where.empty()) {
      EXPECT_EQ(run.out.find(" The ELM files are in "), std::string::npos) << run.out;
    } else {
      EXPECT_NE(run.out.find(testkit::Summary("MPCORB.DAT", {.created = 12}).substr(0, 40)),
                std::string::npos)
          << run.out;
    }
    EXPECT_EQ(run.Ended(300ms), std::nullopt) << "it did not wait for Enter";
    run.Type("\r\n");
    EXPECT_EQ(run.Ended(10s), 0);
  }
}

// The fault it would be: cmd shares its console with the program, and a run from a
// command prompt or a .cmd file (the Task Scheduler's) must never wait.
TEST(Driver, RunFromCmdNeverWaits) {
  testkit::ScopedTempDir dir;
  testkit::WriteFileBytes(dir.PathOf("MPCORB.DAT"), testkit::ReadFileBytes(kMpcorb));
  OwnConsoleRun run("cmd /c \"\"" + kExe + "\" MPCORB.DAT\"", dir.path());
  EXPECT_EQ(run.Ended(20s), 0) << "it waited, standard input open and nothing typed";
  run.ReadUntil(kPrompt, 0ms);
  EXPECT_EQ(run.out.find(kPrompt), std::string::npos) << run.out;
}

}  // namespace
}  // namespace kelvane
