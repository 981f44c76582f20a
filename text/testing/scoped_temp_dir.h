#pragma once
// A fresh directory for one test, made the current working directory while it lives, so
// that the ELM files a conversion writes land in it; and helpers for the files in it.

#include <string>
#include <string_view>
#include <vector>

namespace kelvane::testkit {

class ScopedTempDir {
 public:
  // Makes a new directory under $TMPDIR (or /tmp) and changes into it.
  ScopedTempDir();
  // Changes back to the directory that was current before and removes the directory
  // with everything in it, read-only parts included.
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The directory's absolute path.
  const std::string& path() const { return path_; }

  // The names of the entries in the directory (files and directories, not descending),
  // sorted by byte value; the lock file that every run leaves is not among them.
  std::vector<std::string> Files() const;

 private:
  std::string path_;
  std::string old_cwd_;
};

// The bytes of the file at path, whole. Throws std::runtime_error naming the file when it
// cannot be read.
std::string ReadFileBytes(const std::string& path);

// Creates or truncates the file at path and writes bytes into it. Throws
// std::runtime_error naming the file when that fails.
void WriteFileBytes(const std::string& path, std::string_view bytes);

}  // namespace kelvane::testkit
