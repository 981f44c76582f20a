#pragma once
// Byte sources: where the bytes of a text input file come from.
//
// A source hands out the file's bytes in large blocks. The plain form reads the file as it
// is; the gzip form decompresses a gzip file on the way, member after member, so a reader
// sees the text the file holds. Both are opened by OpenByteSource, which picks the form
// from the first two bytes of the file.

#include <cstddef>
#include <memory>
#include <string>

namespace kelvane {

// The size of the blocks in which files are read and decompressed, bytes.
inline constexpr std::size_t kByteBlockSize = 64 * 1024;

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to size bytes (size >= 1) into data and returns how many were read; 0 only
  // at the end of the bytes. The plain form makes one read of the file per call (a whole
  // block for a regular file); the gzip form fills data unless the text ends first.
  // Throws InputError, naming the file, when the file cannot be read further or its
  // compressed data is corrupt or truncated.
  virtual std::size_t Read(char* data, std::size_t size) = 0;
};

// Opens path for reading: the gzip form when the file begins with the bytes 1F 8B, the
// plain form otherwise. Returns nullptr when the file does not exist, is a directory or
// cannot be opened or read.
//
// Notes:
// 1. Only the magic bytes are looked at here; a gzip file that turns out corrupt fails
//    with InputError at the Read that meets the damage.
// 2. The file need not be seekable: a pipe or a FIFO works too.
std::unique_ptr<ByteSource> OpenByteSource(const std::string& path);

}  // namespace kelvane
