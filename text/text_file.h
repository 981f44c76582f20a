#pragma once
// Text input files and the rules by which their lines and characters are read.
//
// The file is read in blocks of 64 KiB into a buffer of its own (no system call per
// character). Input that begins with the gzip magic bytes 1F 8B is decompressed on the
// way in, so every rule below holds for the decompressed text.
//
// Three bytes have a meaning: CR (13), LF (10) and Ctrl-Z (26). The text ends where no
// byte is left or where the next byte is Ctrl-Z. A UTF-8 byte-order mark (EF BB BF) at
// the start of the text, as Notepad writes it, is not part of the text.
//
// A file that fails after it was opened ends its input: it throws ConversionEnd
// (text/run_end.h), kInputFailed, with a message that names it, such as "kelvane:
// MPCORB.DAT.gz: can not read: the compressed data is truncated" or "kelvane: orbits.txt:
// can not read: Input/output error"; the lines read before stay valid. A compressed regular file is
// checked whole when it is opened (OpenByteSource). A stop request met while opening or
// reading throws RunStopped.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/input_file.h"
#include "text/short_string.h"

namespace kelvane {

// The byte-order marks a text may begin with: UTF-8, and UTF-16 little- and big-endian.
inline constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
inline constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
inline constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

class ByteSource;

class TextFile {
 public:
  TextFile();
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // How a text that starts with a UTF-16 byte-order mark (FF FE or FE FF) is read.
  enum class Utf16 {
    kAsBytes,  // byte by byte, mark included, as any other text
    kDecoded,  // after its mark, decoded into UTF-8 (text/utf16_source.h)
  };

  // Opens path for reading (closing a file opened before). False when it does not exist,
  // is a directory or cannot be opened, open_failure() telling why; the file then stays
  // closed. A closed file reads as an empty text. A file that opens but whose first bytes
  // cannot be read throws ConversionEnd, as a later read does.
  bool Open(std::string_view path, Utf16 utf16 = Utf16::kAsBytes);
  // Opens standard input in the same way; path() is then "-".
  bool OpenStandardInput();
  void Close();

  // Line-reading rule: takes characters up to the next CR, LF or Ctrl-Z, at most n of
  // them (1 <= n <= kMaxLine), then skips the rest of the line through its line end. CR
  // LF, a lone CR and a lone LF each end one line. At the end of the text the line is
  // empty and the position does not move. Never reads past a Ctrl-Z.
  // Throws ConversionEnd when the file cannot be read further.
  template <std::size_t Max>
  void ReadLine(ShortString<Max>& line, std::size_t n = Max);

  // How many lines ReadLine has taken: the number of the line it read last. A read at the
  // end of the text takes none.
  std::uint64_t LinesRead() const { return lines_read_; }

  // The database reader's line rule: CR or LF ends the line (so CR LF gives an empty line
  // of its own); every other byte, Ctrl-Z inside the text included, is taken while the
  // line holds fewer than kMaxLine characters and dropped after that. The end of the
  // bytes ends the line too.
  // Returns: true when a CR or LF ended the line; false when the end of the bytes did (a
  //   file cut inside its last line).
  // Throws ConversionEnd when the file cannot be read further.
  // Note: built for the database's 1.5 million lines; the buffer is searched block-wise
  // for the line breaks, not byte by byte.
  bool ReadRecordLine(LineText& line);

  // End-of-text test: no byte left, or the next byte is Ctrl-Z. Consumes nothing.
  // Throws ConversionEnd when the file cannot be read further.
  bool AtEndOfText();

  // Character-reading rule: the next byte unchanged; at the end of the bytes, Ctrl-Z,
  // without moving. Throws ConversionEnd when the file cannot be read further.
  char ReadChar();

  const std::string& path() const { return path_; }
  // Why the last Open or OpenStandardInput that returned false failed, in the system's
  // words ("No such file or directory").
  const std::string& open_failure() const { return open_failure_; }

  // The size in bytes of the file opened, when it is a regular file; 0 when it is not (a
  // pipe, a FIFO, a device) or none is open.
  std::uint64_t FileSize() const { return file_size_; }
  // Bytes of the file (compressed ones for a compressed file) read so far, the block read
  // ahead included: with FileSize, the share of the input done.
  std::uint64_t FileBytesRead() const;

  // The text read ahead and not yet taken: at least the next block's bytes unless the
  // text has ended, so at the start of the file the first lines, to look at before they
  // are read. Throws ConversionEnd when the file cannot be read.
  std::string_view Lookahead();
  // The same, read on until it holds at least at_least bytes (at most kByteBlockSize) or the
  // text has ended: a pipe may hand out its first bytes a few at a time.
  std::string_view Lookahead(std::size_t at_least);

  // The identity of the open file, which no output may overwrite; null when none is open.
  const platform::FileId* id() const { return source_ ? &id_ : nullptr; }

 private:
  // Makes at least one byte available; false at the end of the bytes.
  bool Fill();
  // At the first block: passes a byte-order mark over, as the Utf16 choice says.
  void TakeByteOrderMark();
  std::size_t ReadLineInto(char* out, std::size_t n);
  // Position in the buffer of the next c at or after begin_, end_ when the block holds
  // none. at caches the answer for the block, so a run of calls scans each byte once.
  std::size_t Find(char c, std::size_t& at);

  std::unique_ptr<ByteSource> source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool exhausted_ = false;
  std::size_t cr_at_ = 0;  // caches of Find for the current block
  std::size_t lf_at_ = 0;
  bool at_start_ = false;  // no block read yet: a byte-order mark may come
  Utf16 utf16_ = Utf16::kAsBytes;
  // Opens the source of the file opened, named path.
  bool OpenOn(platform::Result<std::unique_ptr<platform::InputFile>> opened, std::string path);

  std::uint64_t lines_read_ = 0;
  std::string path_;
  std::string open_failure_;
  platform::FileId id_;
  std::uint64_t file_size_ = 0;
};

template <std::size_t Max>
void TextFile::ReadLine(ShortString<Max>& line, std::size_t n) {
  char chars[kMaxLine];
  std::size_t taken = ReadLineInto(chars, n < Max ? n : Max);
  line.assign(std::string_view(chars, taken));
}

}  // namespace kelvane
