// A file system that refuses every rename, for the tests of the real program: loaded
// before the C library (LD_PRELOAD), these take the place of its renames and fail each
// as such a file system does.

#include <cerrno>

extern "C" {

int rename(const char*, const char*) {
  errno = EPERM;
  return -1;
}

int renameat(int, const char*, int, const char*) {
  errno = EPERM;
  return -1;
}

int renameat2(int, const char*, int, const char*, unsigned int) {
  errno = EPERM;
  return -1;
}

}  // extern "C"
