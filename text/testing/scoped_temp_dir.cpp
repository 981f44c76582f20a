/*
 * Gives a test a working directory of its own, and reads and writes whole files through system
 * calls. The constructor notes the current directory before it enters the new one; the destructor
 * goes back there, then walks the tree twice, first opening up the directories, then deleting. The
 * working directory belongs to the whole process, so nested objects must end in reverse order.
 * Fail takes its reason from errno, so nothing may change errno between the failed call and Fail.
 */
#include "text/testing/scoped_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>

namespace kelvane::testkit {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

// Pre-order pass: let the owner into every directory again, so the removal can descend.
int MakeWritable(const char* path, const struct stat* st, int type, struct FTW*) {
  if (type == FTW_D || type == FTW_DNR) ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
  return 0;
}

// Post-order pass: children before their directory.
int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  // Zero keeps the walk going, so an entry that cannot be removed does not stop the removal of the
  // others.
  return 0;
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  char cwd[PATH_MAX];
  if (::getcwd(cwd, sizeof cwd) == nullptr) Fail("cannot get", "the working directory");
  old_cwd_ = cwd;
  const char* dir = ::getenv("TMPDIR");
  std::string pattern = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/kelvane-test-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern holds the directory's real name from
  // here on.
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot create", pattern);
  char real[PATH_MAX];
  path_ = ::realpath(pattern.c_str(), real) != nullptr ? real : pattern;
  if (::chdir(path_.c_str()) != 0) Fail("cannot change into", path_);
}

ScopedTempDir::~ScopedTempDir() {
  // A destructor cannot fail; the removal below needs no particular working directory.
  if (::chdir(old_cwd_.c_str()) != 0 && ::chdir("/") != 0) {
  }
  ::nftw(path_.c_str(), MakeWritable, 16, FTW_PHYS);
  ::nftw(path_.c_str(), RemoveEntry, 16, FTW_PHYS | FTW_DEPTH);
}

std::vector<std::string> ScopedTempDir::Files() const {
  std::vector<std::string> names;
  DIR* dir = ::opendir(path_.c_str());
  if (dir == nullptr) Fail("cannot list", path_);
  while (const dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(std::move(name));
  }
  ::closedir(dir);
  // readdir promises no order; sorting gives tests a list they can compare.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileBytes(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail("cannot open", path);
  std::string bytes;
  char block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close may change errno, which Fail reads for its message.
      int error = errno;
      ::close(fd);
      errno = error;
      Fail("cannot read", path);
    }
    if (n == 0) break;
    bytes.append(block, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("cannot create", path);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      errno = error;
      Fail("cannot write", path);
    }
    // write may take fewer bytes than asked; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only at close, so its result counts here.
  if (::close(fd) != 0) Fail("cannot close", path);
}

}  // namespace kelvane::testkit
