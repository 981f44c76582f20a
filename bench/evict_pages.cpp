// Evicts the cached pages of every regular file in a directory, so that the next run over
// it reads them from the disk, as a daily run meets yesterday's files. Needs no root:
// posix_fadvise(POSIX_FADV_DONTNEED) on each file the caller may open drops its clean
// pages (write the dirty ones first: sync). The inodes and the directory's own blocks stay
// cached; dropping those takes root.
//
// Usage: evict_pages DIRECTORY
// Prints the number of files evicted; status 1 when the directory cannot be read.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Opens name for reading without touching its access time where the system allows it.
int OpenQuietly(int dir, const char* name) {
  constexpr int kReading = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::openat(dir, name, kReading | O_NOATIME);
  return fd < 0 && errno == EPERM ? ::openat(dir, name, kReading) : fd;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  DIR* dir = ::opendir(argv[1]);
  if (dir == nullptr) return 1;
  long evicted = 0;
  while (const struct dirent* entry = ::readdir(dir)) {
    if (entry->d_type != DT_REG) continue;
    const int fd = OpenQuietly(::dirfd(dir), entry->d_name);
    if (fd < 0) continue;
    if (::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0) ++evicted;
    ::close(fd);
  }
  (void)::posix_fadvise(::dirfd(dir), 0, 0, POSIX_FADV_DONTNEED);
  ::closedir(dir);
  std::printf("%ld\n", evicted);
  return 0;
}
