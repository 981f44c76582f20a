#pragma once
// Byte sources: where the bytes of a text input file come from.
//
// A source hands out the file's bytes in large blocks. The plain form reads the file as it
// is; the gzip form decompresses a gzip file on the way, member after member, so a reader
// sees the text the file holds. OpenByteSource picks the form from the first two bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/input_file.h"

namespace kelvane {

// The size of the blocks in which files are read and decompressed, bytes.
inline constexpr std::size_t kByteBlockSize = 64 * 1024;

class ByteSource {
 public:
  virtual ~ByteSource() = default;

  // Reads up to size bytes (size >= 1) into data and returns how many were read; 0 only
  // at the end of the bytes. The plain form makes one read of the file per call (a whole
  // block for a regular file); the gzip form fills data unless the text ends first.
  // Throws ConversionEnd (kInputFailed), naming the file, when the file cannot be read
  // further or its compressed data is corrupt or truncated.
  virtual std::size_t Read(char* data, std::size_t size) = 0;

  // Bytes of the file itself (compressed ones for the gzip form) read so far, for a
  // share of the file done; counted from the start again after a rewind.
  virtual std::uint64_t FileBytesRead() const = 0;
};

// The bytes of the opened file, or of the text inside it when it begins with the gzip
// magic bytes 1F 8B.
//
// Given: file, opened for reading; path, its name for messages.
// Notes:
// 1. A compressed regular file is checked whole first (every member's CRC and length, and
//    nothing but members): a damaged one throws ConversionEnd before any text is handed
//    out, so no ELM file is written from damaged data. A pipe or FIFO cannot be read
//    twice: its damage shows at the Read that meets it.
//    The file is looked at after every read of both readings: one that has been written
//    to or cut since the first throws ConversionEnd (kInputFailed), "kelvane:
//    <path>: can not read: it changed while it was read", before any text read after the change is
//    handed out.
// 2. The file need not be seekable: the bytes looked at are handed out again.
// 3. A stop request met while reading throws RunStopped.
std::unique_ptr<ByteSource> OpenByteSource(std::unique_ptr<platform::InputFile> file,
                                           const std::string& path);

}  // namespace kelvane
