// The console: answers by the console line rule, the end of the input, the order and the
// flush points of the output, the keyboard break and write failures of standard output.

#include "text/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include "testkit/posix_only.h"
#ifndef _WIN32
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#endif
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.h"
#include "text/run_end.h"
#include "testkit/anonymous_file.h"
#include "testkit/captured_console.h"
#include "testkit/keyboard_break.h"
#include "testkit/native_only.h"
#ifndef _WIN32
#include "testkit/terminal.h"
#endif

namespace kelvane {
namespace {

using testkit::AnonymousFile;
using testkit::CapturedConsole;

// The trailing LF is the one Warn adds to a report. The prefix is compared too, so this is the
// whole line a user would see.
constexpr char kNoAnswer[] = "kelvane: standard input: no answer: the console input has ended\n";

// How f ended the run, reported on console as the program entry reports it: the
// message of a failure written, or the last words of a stop request.
enum class Ended { kNot, kRunEnds, kInputOnly, kBreak, kTermination };

// Both exceptions are caught while the console is still alive, because the reports go through it.
// Any other exception passes through and fails the calling test.
template <class F>
Ended EndOf(Console& console, F f) {
  try {
    f();
  } catch (const ConversionEnd& end) {
    // An end with an empty report writes nothing, so a test can tell a silent end from a reported
    // one by the console's output.
    if (!end.report().empty()) console.Warn(end.report());
    return end.reach == EndReach::kRunEnds ? Ended::kRunEnds : Ended::kInputOnly;
  } catch (const RunStopped&) {
    // EndAtStop both finishes the output and tells which stop was asked for; anything other than
    // kBreak counts as a termination.
    return console.EndAtStop() == platform::Stop::kBreak ? Ended::kBreak : Ended::kTermination;
  }
  // Reached only when f returned normally, so a test that expects an end fails here with kNot.
  return Ended::kNot;
}

TEST(Text, ConsoleAnswersByTheLineRule) {
  struct Case {
    const char* what;
    std::string input;
    std::size_t n;
    std::vector<std::string> answers;
  };
  // In the first case 10 of 12 characters are kept and "kl" does not become the next answer;
  // "fourth" counts although no line end follows it. With 200 x's, 126 are taken even though n is
  // 255. "\n\r\n\r" splits as LF, CR LF, CR, hence three empty answers. The literal after \x1A is
  // split because b is a hexadecimal digit and would otherwise join the escape.
  const Case cases[] = {
      {"cut at n, rest of the line dropped", "abcdefghijkl\nsecond\r\nthird\rfourth", 10,
       {"abcdefghij", "second", "third", "fourth"}},
      {"at most 126 characters taken", std::string(200, 'x') + "\nnext\n", 255,
       {std::string(126, 'x'), "next"}},
      {"Enter alone", "\n\r\n\r", 255, {"", "", ""}},
      {"CR CR LF is two answers", "a\r\r\nb\n", 255, {"a", "", "b"}},
      {"LF CR is two answers", "a\n\rb", 255, {"a", "", "b"}},
      {"Ctrl-Z is an ordinary character", "a\x1A" "b\n", 255, {"a\x1A" "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedConsole captured(c.input);
    Console& console = captured;
    std::vector<std::string> answers;
    // One variable serves all the reads, so an answer that kept text from the one before would
    // show.
    LineText answer;
    Ended status = EndOf(console, [&] {
      // Ten reads are more than any case has answers, so the loop should end by the exception. If
      // the end of input went unnoticed, it would stop after ten with status kNot instead of
      // running forever.
      for (int k = 0; k < 10; ++k) {
        console.ReadAnswer(answer, c.n);
        answers.push_back(answer.str());
      }
    });
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(status, Ended::kRunEnds);
    EXPECT_EQ(captured.Err(), kNoAnswer);
  }
}

// Without a count the string's own capacity is the limit: the tenth character is the blank after
// "O1", and it is kept.
TEST(Text, ConsoleAnswerKeepsTheFirstCharactersOfAShortString) {
  CapturedConsole captured("C/1995 O1 (Hale-Bopp)\n");
  ShortString<10> designation;
  captured.console().ReadAnswer(designation);
  EXPECT_EQ(designation.str(), "C/1995 O1 ");
}

// Messages go into the same capture as the output, so the comparison also proves that the held
// prompt comes out before the message.
TEST(Text, ConsoleEndOfInputAtThePromptEndsTheRun) {
  CapturedConsole captured("", CapturedConsole::Errors::kIntoOut);
  Console& console = captured;
  console.Write(" Designation? ");
  LineText answer;
  EXPECT_EQ(EndOf(console, [&] { console.ReadAnswer(answer); }), Ended::kRunEnds);
  EXPECT_EQ(captured.Out(), std::string(" Designation? ") + kNoAnswer);
}

TEST(Text, ConsoleOutputIsHeldUntilAFlushPoint) {
  CapturedConsole captured("answer\n");
  Console& console = captured;
  console.WriteLine(" Reading data for (1)... ");
  console.WriteLine(" Reading data for (2)... ");
  console.Write(" Designation? ");
  EXPECT_EQ(captured.OutWritten(), "");  // not a terminal: no write per line

  LineText answer;
  console.ReadAnswer(answer);  // the prompt shows before the read
  const std::string shown = " Reading data for (1)... \n Reading data for (2)... \n Designation? ";
  EXPECT_EQ(captured.OutWritten(), shown);

  console.Write("held");
  EXPECT_EQ(captured.OutWritten(), shown);
  console.Flush();
  EXPECT_EQ(captured.OutWritten(), shown + "held");
}

// Each line is 100 bytes with its LF, so the loop stops at the first multiple of 100 that reaches
// the buffer size. By then at least one buffer must have been written without a flush, and Out
// must account for every byte, including the rest.
TEST(Text, ConsoleWritesAFullBuffer) {
  CapturedConsole captured;
  Console& console = captured;
  const std::string line(99, 'z');
  std::size_t written = 0;
  while (written < Console::kOutBufferSize) {
    console.WriteLine(line);
    written += line.size() + 1;
  }
  EXPECT_GE(captured.OutWritten().size(), Console::kOutBufferSize);
  EXPECT_EQ(captured.Out().size(), written);
}

TEST(Text, ConsoleOutputMessagesAndElmLinesKeepTheirOrder) {
  CapturedConsole captured("", CapturedConsole::Errors::kIntoOut);
  Console& console = captured;
  console.Write(" Creating ");
  console.WriteLine("C1995O1.ELM");
  const char elm[] = "C/1995 O1 ...\r\n";
  // The size leaves out the array's closing NUL. The CR LF must arrive unchanged, although
  // WriteLine ends its lines with LF alone.
  console.WriteBytes(elm, sizeof elm - 1);
  console.Warn(" Can not create file X.ELM");
  console.WriteLine("after");
  EXPECT_EQ(captured.Out(), " Creating C1995O1.ELM\nC/1995 O1 ...\r\n Can not create file X.ELM\nafter\n");
}

TEST(Text, ConsoleTerminalOutputIsWrittenAfterATenthOfASecond) {
  KELVANE_POSIX_ONLY("a pseudo-terminal");
#ifndef _WIN32
  // O_NOCTTY keeps the new terminal from becoming the test process's controlling terminal.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios raw;
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  // Raw mode turns off output processing; otherwise the terminal could show LF as CR LF and the
  // byte counts below would be wrong.
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  // What the terminal shows within wait_ms, read until size bytes have come.
  auto arrived = [&](std::size_t size, int wait_ms) {
    std::string got;
    pollfd p{master, POLLIN, 0};
    // wait_ms bounds each poll, not the whole wait. On a timeout the short text is returned, so a
    // missing write fails the comparison instead of hanging.
    while (got.size() < size && poll(&p, 1, wait_ms) == 1) {
      char block[256];
      ssize_t n = read(master, block, sizeof block);
      if (n <= 0) break;
      got.append(block, static_cast<std::size_t>(n));
    }
    return got;
  };
  {
    AnonymousFile in, err;
    Console console(in.fd(), slave, err.fd());
    console.WriteLine("one");  // the first line shows at once
    EXPECT_EQ(arrived(4, 1000), "one\n");
    console.WriteLine("two");  // within the tenth of a second: held
    EXPECT_EQ(arrived(1, 0), "");
    // Longer than the tenth of a second, so the next line releases both: 4 bytes of "two" and 6 of
    // "three" make the 10 awaited.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    console.WriteLine("three");
    EXPECT_EQ(arrived(10, 1000), "two\nthree\n");
  }
  // Closed only after the block, since a console writes what it still holds when it is destroyed.
  close(slave);
  close(master);
#endif
}

// The status line on a terminal standard error: drawn over itself, a shorter text padded
// over the longer one, cut to its width, cleared before a warning; not drawn when standard
// output is the same terminal (without quiet), nor when standard error is no terminal.
TEST(Text, ConsoleStatusLineIsDrawnOverItselfAndClearedForAWarning) {
  KELVANE_POSIX_ONLY("a pseudo-terminal");
#ifndef _WIN32
  testkit::Terminal terminal;
  AnonymousFile in, out, err;
  {
    Console console(in.fd(), out.fd(), terminal.far_end());
    console.UseStatusLine(/*quiet=*/false);
    ASSERT_TRUE(console.StatusLineUsed());
    console.ShowStatus(" MPCORB.DAT: 10 objects");
    console.ShowStatus(" MPCORB.DAT: 9");
    console.ShowStatus(std::string(100, 'x'));
    console.Warn(" Skipped");
    console.ClearStatus();  // nothing shown: nothing written
    // The first text has 23 characters and the second 14, so 9 blanks cover the remainder. The
    // warning first blanks the full width and returns to the start of the line, which is why the
    // later ClearStatus has nothing left to do.
    EXPECT_EQ(terminal.Shown(50), "\r MPCORB.DAT: 10 objects\r MPCORB.DAT: 9         \r" +
                                    std::string(Console::kStatusWidth, 'x') + "\r" +
                                    std::string(Console::kStatusWidth, ' ') + "\r Skipped\n");
  }
  // Shown returns only what came since the last call, so each pass sees its own console's output.
  for (bool quiet : {false, true}) {
    Console console(in.fd(), terminal.far_end(), terminal.far_end());
    console.UseStatusLine(quiet);
    console.ShowStatus(" shown");
    EXPECT_EQ(console.StatusLineUsed(), quiet);
    EXPECT_EQ(terminal.Shown(50), quiet ? "\r shown" : "") << quiet;
  }
  // Quiet is set here, so the missing terminal is the only reason left for not drawing.
  Console plain(in.fd(), out.fd(), err.fd());
  plain.UseStatusLine(/*quiet=*/true);
  plain.ShowStatus(" shown");
  EXPECT_FALSE(plain.StatusLineUsed());
  EXPECT_EQ(err.Contents(), "");
#endif
}

TEST(Text, ConsoleKeyboardBreakEndsTheRunAtTheNextWriteOrRead) {
  // Must come before the break is sent: by default SIGINT would end the test process itself.
  platform::CatchStopSignals();
  using Step = void (*)(Console&);
  struct Case {
    const char* what;
    Step step;
  };
  const Case cases[] = {
      {"Write", [](Console& c) { c.Write("more"); }},
      {"WriteLine", [](Console& c) { c.WriteLine("more"); }},
      {"WriteBytes", [](Console& c) { c.WriteBytes("more\r\n", 6); }},
      {"ReadAnswer", [](Console& c) {
         LineText answer;
         c.ReadAnswer(answer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedConsole captured("typed\n");
    Console& console = captured;
    // Still held when the break comes, so the expected output shows that earlier text is written
    // before ^C, while "more" is not.
    console.Write(" Designation? ");
    if (!testkit::SendKeyboardBreak()) GTEST_SKIP() << "no console to send Ctrl-C to";
    EXPECT_EQ(EndOf(console, [&] { c.step(console); }), Ended::kBreak);
    EXPECT_EQ(captured.Out(), " Designation? ^C\n");
    EXPECT_EQ(captured.Err(), "");
  }
}

TEST(Text, ConsoleKeyboardBreakInterruptsAWaitingRead) {
  KELVANE_POSIX_ONLY("pthread_kill with SIGINT");
#ifndef _WIN32
  KELVANE_NATIVE_ONLY();
  platform::CatchStopSignals();
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  AnonymousFile out, err;
  std::atomic<bool> done{false};
  // Taken on the thread that will read, so that the signal interrupts its blocking read and is not
  // delivered to the breaker thread.
  pthread_t reader = pthread_self();
  std::thread breaker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pthread_kill(reader, SIGINT);
    // Should the read go on waiting, end the input so the test fails instead of hanging.
    for (int k = 0; k < 300 && !done; ++k) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Closing the only write end gives the waiting read an end of input, after about 3 seconds
    // without success.
    if (!done) close(pipe_fds[1]);
  });
  Ended status;
  {
    Console console(pipe_fds[0], out.fd(), err.fd());
    console.Write("prompt ");
    LineText answer;
    status = EndOf(console, [&] { console.ReadAnswer(answer); });
  }
  // Set before the join, or the breaker would sit out its full wait and then close the pipe.
  done = true;
  breaker.join();
  EXPECT_EQ(status, Ended::kBreak);
  EXPECT_EQ(out.Contents(), "prompt ^C\n");
  close(pipe_fds[0]);
  // The breaker may have closed this end already; F_GETFD gives -1 for a closed descriptor.
  if (fcntl(pipe_fds[1], F_GETFD) != -1) close(pipe_fds[1]);
#endif
}

// A full disk under standard output ends the run with the system's reason, also for
// output still held when the console goes; a pipe whose reader has gone ends it quietly.
TEST(Text, ConsoleWriteFailureOfStandardOutputEndsTheRun) {
  KELVANE_POSIX_ONLY("/dev/full");
#ifndef _WIN32
  std::signal(SIGPIPE, SIG_IGN);  // so that the closed pipe gives EPIPE in this process
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);
  struct Case {
    const char* what;
    int fd;
    std::string message;  // empty: the run ends quietly
  };
  const Case cases[] = {
      {"closed pipe", pipe_fds[1], ""},
      {"full disk", open("/dev/full", O_WRONLY | O_CLOEXEC), "kelvane: standard output: can not write: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_GE(c.fd, 0);
    AnonymousFile in, err;
    {
      Console console(in.fd(), c.fd, err.fd());
      console.WriteLine(" Reading data for (1)... ");
      if (c.message.empty()) {
        EXPECT_THROW(console.Flush(), StandardOutputClosed);
      } else {
        EXPECT_EQ(EndOf(console, [&] { console.Flush(); }), Ended::kRunEnds);
      }
    }
    EXPECT_EQ(err.Contents(), c.message);
    // Output still held when the console goes: the failure is told all the same.
    AnonymousFile err_at_end;
    { Console(in.fd(), c.fd, err_at_end.fd()).WriteLine(" Reading data for (1)... "); }
    EXPECT_EQ(err_at_end.Contents(), c.message);
    close(c.fd);
  }
  std::signal(SIGPIPE, SIG_DFL);
#endif
}

}  // namespace
}  // namespace kelvane
