// Another program that saves its own file at a name of the output directory at the worst
// moment, for the tests of the real program: loaded before the C library (LD_PRELOAD),
// these wrap the calls by which Kelvane looks at a name just before it acts on it (a
// look that does not follow links) and the renames, and the first time one of them meets
// the name in KELVANE_RACE_NAME, a file of other bytes is saved there first, by a rename
// as editors save.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

bool raced = false;

// Whether path names the file of KELVANE_RACE_NAME (its last component).
bool IsRaceName(const char* path) {
  const char* wanted = std::getenv("KELVANE_RACE_NAME");
  if (wanted == nullptr || raced) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash != nullptr ? slash + 1 : path, wanted) == 0;
}

using RenameAt = int (*)(int, const char*, int, const char*);

// Saves "saved by another program" at name in the directory dir.
void SaveAt(int dir, const char* name) {
  raced = true;
  static const char kSaved[] = "saved by another program\n";
  const int fd = ::openat(dir, ".race-save", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  (void)::write(fd, kSaved, sizeof kSaved - 1);
  ::close(fd);
  auto real = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
  real(dir, ".race-save", dir, name);
}

}  // namespace

extern "C" {

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if ((flags & AT_SYMLINK_NOFOLLOW) != 0 && IsRaceName(path)) SaveAt(dir, path);
  using Real = int (*)(int, const char*, struct stat*, int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatat"));
  return real(dir, path, st, flags);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
  if ((flags & AT_SYMLINK_NOFOLLOW) != 0 && IsRaceName(path)) SaveAt(dir, path);
  using Real = int (*)(int, const char*, struct stat64*, int);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fstatat64"));
  return real(dir, path, st, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (IsRaceName(to)) SaveAt(to_dir, to);
  static const RenameAt real = reinterpret_cast<RenameAt>(::dlsym(RTLD_NEXT, "renameat"));
  return real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (IsRaceName(to)) SaveAt(to_dir, to);
  using Real = int (*)(int, const char*, int, const char*, unsigned);
  static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
  return real(from_dir, from, to_dir, to, flags);
}

}  // extern "C"
