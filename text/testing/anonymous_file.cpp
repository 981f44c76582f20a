#include "text/testing/anonymous_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kelvane::testkit {
namespace {

[[noreturn]] void Fail(const char* what) {
  throw std::runtime_error(std::string("anonymous file: ") + what + ": " + std::strerror(errno));
}

}  // namespace

AnonymousFile::AnonymousFile(std::string_view contents) {
  const char* dir = ::getenv("TMPDIR");
  std::string name = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kelvane-XXXXXX";
  fd_ = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot create");
  ::unlink(name.c_str());
  const char* p = contents.data();
  std::size_t left = contents.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot write");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::lseek(fd_, 0, SEEK_SET) != 0) Fail("cannot rewind");
}

AnonymousFile::~AnonymousFile() { ::close(fd_); }

std::string AnonymousFile::Contents() const {
  std::string all;
  char block[65536];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd_, block, sizeof block, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("cannot read");
    }
    if (n == 0) return all;
    all.append(block, static_cast<std::size_t>(n));
    at += n;
  }
}

}  // namespace kelvane::testkit
