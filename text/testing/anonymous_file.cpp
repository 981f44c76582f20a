#include "text/testing/anonymous_file.h"

#include <fcntl.h>
#include <stdio.h>  // fileno

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "text/testing/scoped_temp_dir.h"

namespace kelvane::testkit {

namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("anonymous file: cannot ") + what + ": " + std::strerror(errno));
}

}  // namespace

AnonymousFile::AnonymousFile(std::string_view contents) : file_(std::tmpfile()) {
  if (file_ == nullptr) Fail("create");
  if (std::fwrite(contents.data(), 1, contents.size(), file_) != contents.size() || std::fflush(file_) != 0) {
    std::fclose(file_);
    Fail("write");
  }
  std::rewind(file_);
  // Not passed on to the programs that RunCommand starts.
  ::fcntl(fd(), F_SETFD, FD_CLOEXEC);
}

AnonymousFile::~AnonymousFile() { std::fclose(file_); }

int AnonymousFile::fd() const { return ::fileno(file_); }

std::string AnonymousFile::Contents() const {
  // Opened afresh through its descriptor's entry, the file is read with a position of
  // its own.
  return ReadFileBytes("/proc/self/fd/" + std::to_string(fd()));
}

}  // namespace kelvane::testkit
