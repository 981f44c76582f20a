#include "elements/ephem_calc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "elements/elm_line.h"
#include "text/console.h"
#include "text/write_all.h"

namespace kelvane {
namespace {

// Opens path for writing, created with mode 0666 (less the umask) or emptied; -1 and errno
// on failure.
int CreateFile(const char* path) {
  int fd;
  do {
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Closes fd; an EINTR has closed it all the same on Linux and is not a failure.
bool Close(int fd) { return ::close(fd) == 0 || errno == EINTR; }

// A half-written ELM file would be read as a valid one: remove it, but never a device or
// anything else that is not a regular file.
void RemovePartialFile(const char* path) {
  struct stat st;
  if (::stat(path, &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path);
}

}  // namespace

WriteResult OrbitType::Write(std::string_view FileName, Console& console) {
  // The path with its terminating NUL; a name holding a NUL is refused as the system
  // would refuse any other bad name.
  char path[kMaxLine + 1];
  const std::string_view name = FileName.substr(0, kMaxLine);
  std::memcpy(path, name.data(), name.size());
  path[name.size()] = '\0';

  int fd = -1;
  if (!name.empty()) {
    if (name.find('\0') != std::string_view::npos) {
      errno = EINVAL;
    } else {
      fd = CreateFile(path);
    }
    if (fd < 0) return {WriteResult::Status::kCannotCreate, errno};  // the record stays as it was
  }

  while (Name.size() < kElmNameWidth) Name.push_back(' ');
  if (ShortName.size() < kElmShortNameWidth) {
    // Right-aligned with one copy rather than a shift for every blank put in front.
    char aligned[kElmShortNameWidth];
    const std::size_t blanks = kElmShortNameWidth - ShortName.size();
    std::memset(aligned, ' ', blanks);
    std::memcpy(aligned + blanks, ShortName.data(), ShortName.size());
    ShortName.assign(std::string_view(aligned, kElmShortNameWidth));
  }

  char line[kMaxElmLine];
  const std::size_t size = FormatElmLine(*this, line);

  WriteResult result;
  if (name.empty()) {
    console.WriteBytes(line, size);
  } else {
    bool written = WriteAll(fd, line, size);
    int error = errno;
    bool closed = Close(fd);
    if (written && !closed) error = errno;
    if (!written || !closed) {
      RemovePartialFile(path);
      result = {WriteResult::Status::kCannotWrite, error};
    }
  }

  while (!Name.empty() && Name.back() == ' ') Name.pop_back();
  return result;
}

}  // namespace kelvane
