#pragma once
// Tests of behaviour that Windows does not have (forked children, POSIX signals, resource
// limits, /dev/full, file modes) skip there, saying why; their bodies are built on POSIX
// systems only (#ifndef _WIN32 around them).

#include <gtest/gtest.h>

#ifdef _WIN32
#define KELVANE_POSIX_ONLY(why) GTEST_SKIP() << "no such thing on Windows: " why
#else
#define KELVANE_POSIX_ONLY(why) static_cast<void>(0)
#endif
