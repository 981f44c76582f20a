#pragma once
// A fresh directory for one test, named by its path wherever a test puts or looks for a
// file (the process's working directory stays as it is); and helpers for the files in it.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testkit {

class ScopedTempDir {
 public:
  // Makes a new directory under $TMPDIR (or /tmp).
  ScopedTempDir();
  // Removes the directory with everything in it, read-only parts included.
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The directory's absolute path.
  const std::string& path() const { return path_; }

  // The path of name (a relative path, "in/x.txt") inside the directory.
  std::string PathOf(std::string_view name) const { return path_ + "/" + std::string(name); }

  // The names of the entries in the directory (files and directories, not descending),
  // sorted by byte value; the lock file that every run leaves is not among them.
  std::vector<std::string> Files() const;

  // Whether names that differ in letter case only name one file in the directory, as a
  // file made there and looked for in the other case tells.
  bool IgnoresLetterCase() const;

 private:
  std::string path_;
};

// The bytes of the file at path, whole. Throws std::runtime_error naming the file when it
// cannot be read.
std::string ReadFileBytes(const std::string& path);

// Creates or truncates the file at path and writes bytes into it. Throws
// std::runtime_error naming the file when that fails.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace kelvane::testkit
