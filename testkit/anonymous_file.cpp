#include "testkit/anonymous_file.h"

#include <fcntl.h>
#include <stdio.h>  // fileno
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "testkit/scoped_temp_dir.h"

namespace kelvane::testkit {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("anonymous file: cannot ") + what + ": " + std::strerror(errno));
}

}  // namespace

#ifdef _WIN32
// The C runtime's tmpfile names its files in the root of the drive with a counter of the
// process, so parallel test processes take each other's names: a file of a unique name in
// the temporary folder instead, deleted by the system when closed.
std::FILE* TemporaryFile() {
  wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"kaf", 0, name) == 0) return nullptr;
  HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDWR | _O_BINARY);
  return fd < 0 ? nullptr : _fdopen(fd, "w+b");
}
#else
std::FILE* TemporaryFile() { return std::tmpfile(); }
#endif

AnonymousFile::AnonymousFile(std::string_view contents) : file_(TemporaryFile()) {
  if (file_ == nullptr) Fail("create");
  if (std::fwrite(contents.data(), 1, contents.size(), file_) != contents.size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    Fail("write");
  }
  std::rewind(file_);
#ifndef _WIN32
  // Not passed on to the programs that RunCommand starts.
  ::fcntl(fd(), F_SETFD, FD_CLOEXEC);
#endif
}

AnonymousFile::~AnonymousFile() { std::fclose(file_); }

int AnonymousFile::fd() const { return ::fileno(file_); }

std::string AnonymousFile::Contents() const {
#ifdef _WIN32
  // Read from the start through the descriptor, its position put back afterwards.
  const long long at = _lseeki64(fd(), 0, SEEK_CUR);
  _lseeki64(fd(), 0, SEEK_SET);
  std::string all;
  char block[65536];
  for (int n; (n = _read(fd(), block, sizeof block)) > 0;) all.append(block, static_cast<std::size_t>(n));
  _lseeki64(fd(), at, SEEK_SET);
  return all;
#endif
  // Opened afresh through its descriptor's entry, the file is read with a position of
  // its own.
  return ReadFileBytes("/proc/self/fd/" + std::to_string(fd()));
}

}  // namespace kelvane::testkit
