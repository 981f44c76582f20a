// The test utilities every module's tests rely on: running a program, the scoped
// temporary directory and the command of the built executable.

#include <gtest/gtest.h>
#include <filesystem>

#include "testkit/posix_only.h"
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "testkit/anonymous_file.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/native_only.h"

namespace kelvane {
namespace {

using testkit::AnonymousFile;
using testkit::KelvaneCommand;
using testkit::ReadFileBytes;
using testkit::RunCommand;
using testkit::RunResult;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

// What call throws as a std::runtime_error; a test failure when it throws nothing.
template <typename Call>
std::string RuntimeError(Call call) {
  try {
    call();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing thrown";
  return {};
}

[[maybe_unused]] std::string Cwd() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) != nullptr ? buffer : "";
}

TEST(TestKit, RunCommandGivesStatusOutputAndErrors) {
  KELVANE_POSIX_ONLY("sh scripts");
  struct Case {
    const char* script;
    std::optional<std::string_view> input;
    RunResult expected;
  };
  const Case cases[] = {
      {"cat; echo oops >&2; exit 3", "typed\r\nlines\n", {3, "typed\r\nlines\n", "oops\n"}},
      {"cat; echo end", std::nullopt, {0, "end\n", ""}},  // /dev/null: input ended at once
      {"exit 255", std::nullopt, {255, "", ""}},
      {"echo partial; kill -INT $$", std::nullopt, {128 + 2, "partial\n", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    RunResult got = RunCommand({"sh", "-c", c.script}, c.input);
    EXPECT_EQ(got.status, c.expected.status);
    EXPECT_EQ(got.out, c.expected.out);
    EXPECT_EQ(got.err, c.expected.err);
  }
}

TEST(TestKit, RunCommandRunsInTheGivenDirectory) {
  KELVANE_POSIX_ONLY("sh scripts");
  ScopedTempDir dir;
  ASSERT_EQ(std::filesystem::create_directory(dir.PathOf("sub")), true);
  EXPECT_EQ(RunCommand({"sh", "-c", "pwd"}, std::nullopt, dir.PathOf("sub")).out,
            dir.PathOf("sub") + "\n");
  // No directory given: the test's own working directory.
  EXPECT_EQ(RunCommand({"sh", "-c", "pwd"}).out, Cwd() + "\n");
}

// A shell wait ends when its condition holds, and gives up after its rounds, naming what
// it waited for and taking its background jobs with it, so that a test whose event never
// comes fails at once. The fault guarded: a wait that runs into the test's timeout.
TEST(TestKit, ShellWaitsAreBounded) {
  KELVANE_POSIX_ONLY("sh scripts");
  KELVANE_NATIVE_ONLY();
  ScopedTempDir dir;
  const RunResult met = testkit::RunShell(
      dir.path(), "(sleep 0.05; : > made) & wait_for 100 0.01 'made' '[ -e made ]'; echo met");
  EXPECT_EQ(met.status, 0);
  EXPECT_EQ(met.out, "met\n");
  const RunResult in_vain = testkit::RunShell(
      dir.path(), "sleep 60 & echo $! > sleeper; wait_for 3 0.01 'the lock' false; echo after");
  EXPECT_EQ(in_vain.status, 124);
  EXPECT_EQ(in_vain.out, "gave up waiting for the lock\n");
  EXPECT_EQ(in_vain.err, "gave up waiting for the lock\n");
  const std::string sleeper = testkit::ReadFileBytes(dir.PathOf("sleeper"));
  // Gone, or a zombie that nobody has reaped yet.
  EXPECT_NE(RunCommand({"sh", "-c", "grep -q '^[0-9]* ([^)]*) [^Z]' /proc/" + sleeper + "/stat"})
                .status,
            0)
      << "the job still runs";
}

TEST(TestKit, RunCommandThrowsForAProgramThatCannotStart) {
  KELVANE_NATIVE_ONLY();
  EXPECT_EQ(RuntimeError([] { RunCommand({"/nonexistent/program"}); }),
            "cannot run /nonexistent/program: No such file or directory");
  EXPECT_EQ(RuntimeError([] { RunCommand({}); }), "RunCommand: no command");
}

TEST(TestKit, RunKelvaneRunsTheBuiltProgram) {
  RunResult help = testkit::RunKelvane({"/?"});
  EXPECT_EQ(help.status, 0);
  const std::string first_lines = "\n\n Kelvane Version 2.0\n";
  EXPECT_EQ(help.out.substr(0, first_lines.size()), first_lines);
}

TEST(TestKit, KelvaneCommandPutsTheEmulatorFirst) {
  EXPECT_EQ(KelvaneCommand({"MPCORB.DAT"}, "/b/kelvane", "qemu-aarch64  -L /usr/aarch64 "),
            (std::vector<std::string>{"qemu-aarch64", "-L", "/usr/aarch64", "/b/kelvane", "MPCORB.DAT"}));
  EXPECT_EQ(KelvaneCommand({}, "/b/kelvane", ""), std::vector<std::string>{"/b/kelvane"});
}

TEST(TestKit, AnonymousFileShowsWhatItsDescriptorWasSent) {
  AnonymousFile file("given");
  char first[2];
  ASSERT_EQ(read(file.fd(), first, 2), 2);  // the descriptor starts at the beginning
  EXPECT_EQ(std::string(first, 2), "gi");
  EXPECT_EQ(file.Contents(), "given");
  ASSERT_EQ(write(file.fd(), "V", 1), 1);  // reading the contents left its position alone
  EXPECT_EQ(file.Contents(), "giVen");
}

TEST(TestKit, TempDirLeavesTheWorkingDirectoryAndIsRemovedWithItsContents) {
  KELVANE_POSIX_ONLY("chmod 0 on a directory");
#ifndef _WIN32
  const std::string before = Cwd();
  std::string path;
  {
    ScopedTempDir dir;
    path = dir.path();
    EXPECT_EQ(Cwd(), before);
    EXPECT_EQ(dir.PathOf("in/x.txt"), path + "/in/x.txt");
    WriteFileBytes(dir.PathOf("B.ELM"), "line\r\n");
    WriteFileBytes(dir.PathOf("A.ELM"), std::string("\0\x1A", 2));
    ASSERT_EQ(std::filesystem::create_directory(dir.PathOf("locked")), true);
    WriteFileBytes(dir.PathOf("locked/inner"), "x");
    ASSERT_EQ(chmod(dir.PathOf("locked").c_str(), 0), 0);
    EXPECT_EQ(dir.Files(), (std::vector<std::string>{"A.ELM", "B.ELM", "locked"}));
    EXPECT_EQ(ReadFileBytes(dir.PathOf("A.ELM")), std::string("\0\x1A", 2));
    EXPECT_EQ(RuntimeError([&] { ReadFileBytes(dir.PathOf("missing")); }),
              "cannot read " + dir.PathOf("missing"));
    EXPECT_EQ(RuntimeError([&] { ReadFileBytes(dir.path()); }), "cannot read " + dir.path());
  }
  EXPECT_EQ(Cwd(), before);
  struct stat st;
  EXPECT_NE(stat(path.c_str(), &st), 0);
#endif
}

}  // namespace
}  // namespace kelvane
