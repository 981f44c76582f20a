#pragma once
// A keyboard break sent to this process, as Ctrl-C at its console sends one: SIGINT on a
// POSIX system; on Windows a CTRL_C_EVENT to the console, which the process must have.
// Returns false when it cannot be sent (Wine without a display gives a test process no
// console), so that the test can skip.

#include <csignal>

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/process.h"
#endif

namespace kelvane::testkit {

inline bool SendKeyboardBreak() {
#ifdef _WIN32
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return false;
  // The handler runs in a thread of its own, a moment later.
  for (int i = 0; i < 200 && !platform::StopRequested(); ++i) Sleep(10);
  return true;
#else
  return std::raise(SIGINT) == 0;
#endif
}

}  // namespace kelvane::testkit
