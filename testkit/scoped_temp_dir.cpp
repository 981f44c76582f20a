/*
 * Gives a test a directory of its own for as long as the object lives, and reads and writes whole
 * files as raw bytes. The constructor stores the canonical path of the new directory, and the
 * members build on that string, so the working directory plays no part. Failures surface as
 * exceptions except during destruction.
 */
#include "testkit/scoped_temp_dir.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>

#include "output/own_files.h"

namespace kelvane::testkit {

namespace fs = std::filesystem;

namespace {

// A directory of a new name under the temporary directory.
fs::path CreateFreshDirectory() {
  std::random_device random;
  for (;;) {
    fs::path candidate = fs::temp_directory_path() / ("kelvane-test-" + std::to_string(random()));
    // create_directory returns false when a directory of that name already exists, and the loop
    // then draws another number; other failures throw. canonical resolves links in the temporary
    // directory's path, so the stored path matches what pwd prints inside it.
    if (fs::create_directory(candidate)) return fs::canonical(candidate);
  }
}

}  // namespace

ScopedTempDir::ScopedTempDir() : path_(CreateFreshDirectory().string()) {}

ScopedTempDir::~ScopedTempDir() {
  // A destructor cannot fail: errors are ignored. A test may have locked a directory;
  // the owner gets every directory back before it is entered, so that all can go.
  std::error_code ignored;
  const auto owner_all = fs::perms::owner_all;
  fs::permissions(path_, owner_all, fs::perm_options::add, ignored);
  for (fs::recursive_directory_iterator at(path_, ignored), end; at != end; at.increment(ignored)) {
    // is_directory follows links, so links are excluded: otherwise the permissions of a target
    // outside the tree would change.
    if (at->is_directory(ignored) && !at->is_symlink(ignored)) {
      fs::permissions(at->path(), owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

std::vector<std::string> ScopedTempDir::Files() const {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    std::string name = entry.path().filename().string();
    if (name != kOwnFiles.lock) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

bool ScopedTempDir::IgnoresLetterCase() const {
  WriteFileBytes(PathOf("letter-case-probe"), "");
  const bool ignored = fs::exists(PathOf("LETTER-CASE-PROBE"));
  fs::remove(PathOf("letter-case-probe"));
  return ignored;
}

std::string ReadFileBytes(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) throw std::runtime_error("cannot read " + path);
  std::string bytes(size, '\0');
  std::ifstream file(path, std::ios::binary);
  // A file that shrank after its size was taken gives a short read, which fails the stream and
  // throws. An empty file asks for 0 bytes and yields an empty string.
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write error shows in the state tested next, as a failed
  // open does.
  file.close();
  if (!file) throw std::runtime_error("cannot write " + path);
}

}  // namespace kelvane::testkit
