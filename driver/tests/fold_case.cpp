// A directory that ignores letter case and gives each name its own identity, as exFAT
// through FUSE does, for the tests of the real program where no such file system can be
// mounted: loaded before the C library (LD_PRELOAD), these wrap the calls on a name
// relative to an open directory, fold the name to small letters (so A0001 and a0001 are
// one file), and give each spelling of a name an inode number of its own.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdarg>
#include <cstring>
#include <string>

namespace {

// Whether name, relative to the directory dir, is one this directory folds.
bool Folds(int dir, const char* name) {
  return dir != AT_FDCWD && name != nullptr && name[0] != '\0' && name[0] != '/' &&
         std::strchr(name, '/') == nullptr;
}

std::string Folded(const char* name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// An inode number of the name's own spelling.
unsigned long long SpellingBits(const char* name) {
  unsigned long long h = 1469598103934665603ull;
  for (const char* p = name; *p != '\0'; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 1099511628211ull;
  return h << 32;
}

template <typename Function>
Function Real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int openat(int dir, const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned));
    va_end(args);
  }
  static const auto real = Real<int (*)(int, const char*, int, ...)>("openat");
  if (!Folds(dir, name)) return real(dir, name, flags, mode);
  return real(dir, Folded(name).c_str(), flags, mode);
}

int openat64(int dir, const char* name, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, unsigned));
    va_end(args);
  }
  return openat(dir, name, flags, mode);
}

int fstatat(int dir, const char* name, struct stat* st, int flags) {
  static const auto real = Real<int (*)(int, const char*, struct stat*, int)>("fstatat");
  if (!Folds(dir, name)) return real(dir, name, st, flags);
  const int done = real(dir, Folded(name).c_str(), st, flags);
  if (done == 0) st->st_ino ^= SpellingBits(name);
  return done;
}

int fstatat64(int dir, const char* name, struct stat64* st, int flags) {
  static const auto real = Real<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  if (!Folds(dir, name)) return real(dir, name, st, flags);
  const int done = real(dir, Folded(name).c_str(), st, flags);
  if (done == 0) st->st_ino ^= SpellingBits(name);
  return done;
}

int faccessat(int dir, const char* name, int mode, int flags) {
  static const auto real = Real<int (*)(int, const char*, int, int)>("faccessat");
  return real(dir, Folds(dir, name) ? Folded(name).c_str() : name, mode, flags);
}

int unlinkat(int dir, const char* name, int flags) {
  static const auto real = Real<int (*)(int, const char*, int)>("unlinkat");
  return real(dir, Folds(dir, name) ? Folded(name).c_str() : name, flags);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  static const auto real = Real<int (*)(int, const char*, int, const char*)>("renameat");
  const std::string f = Folds(from_dir, from) ? Folded(from) : from;
  const std::string t = Folds(to_dir, to) ? Folded(to) : to;
  return real(from_dir, f.c_str(), to_dir, t.c_str());
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  static const auto real = Real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  const std::string f = Folds(from_dir, from) ? Folded(from) : from;
  const std::string t = Folds(to_dir, to) ? Folded(to) : to;
  return real(from_dir, f.c_str(), to_dir, t.c_str(), flags);
}

}  // extern "C"
