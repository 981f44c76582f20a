#pragma once
// Tests of process behaviour (signals, forked children, failed program starts) run on
// native builds only: under a user-mode emulator such as qemu-user these differ from a
// real machine, while the conversions they would check do not.

#include <gtest/gtest.h>

#ifdef KELVANE_EMULATOR
#define KELVANE_NATIVE_ONLY() GTEST_SKIP() << "process behaviour differs under " KELVANE_EMULATOR
#elif defined(_WIN32)
#define KELVANE_NATIVE_ONLY() GTEST_SKIP() << "POSIX process behaviour (a shell, signals, fork): not on Windows"
#else
#define KELVANE_NATIVE_ONLY() static_cast<void>(0)
#endif
