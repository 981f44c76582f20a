#pragma once
// A file without a name in the file system, to feed a descriptor or capture what it is
// sent. It goes away when the object is destroyed.

#include <cstdio>
#include <string>
#include <string_view>

namespace kelvane::testkit {

class AnonymousFile {
 public:
  // A file holding contents, its read and write position at the start.
  explicit AnonymousFile(std::string_view contents = {});
  ~AnonymousFile();
  AnonymousFile(const AnonymousFile&) = delete;
  AnonymousFile& operator=(const AnonymousFile&) = delete;

  // Its descriptor, open for reading and writing while the object lives.
  int fd() const;

  // Everything the file holds now, read from its start; the descriptor's position stays.
  std::string Contents() const;

 private:
  std::FILE* file_;
};

}  // namespace kelvane::testkit
