#include "text/byte_source.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/process.h"
#include "text/message_line.h"
#include "text/run_end.h"

namespace kelvane {
namespace {

// "kelvane: <path>: can not read: <why>", the message of every failure after the open.
std::string ReadingMessage(const std::string& path, std::string_view why) {
  return MessageLine(InputName(path), "can not read", why);
}

// A failure after the open ends this input only: the next one may well be readable.
ConversionEnd ReadFailure(const std::string& message) {
  return ConversionEnd(EndReach::kInputFailed, message);
}

// The file's bytes as they are. The bytes looked at to choose the form are handed out
// again first, so the file need not be seekable.
class PlainFileSource final : public ByteSource {
 public:
  PlainFileSource(std::unique_ptr<platform::InputFile> file, std::string path)
      : file_(std::move(file)), path_(std::move(path)) {}

  std::size_t Read(char* data, std::size_t size) override {
    std::size_t given = 0;
    if (peeked_pos_ < peeked_size_) {
      // The peeked bytes and a read behind them, so that the blocks stay whole.
      given = std::min(size, peeked_size_ - peeked_pos_);
      std::memcpy(data, peeked_ + peeked_pos_, given);
      peeked_pos_ += given;
      if (given == size) return given;
    }
    const platform::Result<std::size_t> read = file_->Read(data + given, size - given);
    switch (read.status) {
      case platform::Status::kOk:
      case platform::Status::kEnd:
        file_bytes_read_ += read.value;
        if (watched_) CheckUnchanged();
        return given + read.value;
      case platform::Status::kInterrupted:
        throw RunStopped{};
      case platform::Status::kFailed:
        break;
    }
    throw ReadFailure(ReadingMessage(path_, read.reason));
  }

  std::uint64_t FileBytesRead() const override { return file_bytes_read_; }

  // Back to the first byte, for a second reading of a regular file.
  void Rewind() {
    const platform::Result<> rewound = file_->Rewind();
    if (!rewound.ok()) throw ReadFailure(ReadingMessage(path_, rewound.reason));
    peeked_pos_ = peeked_size_ = 0;
    file_bytes_read_ = 0;
    PeekBytes();
  }

  // Reads the first bytes of the file into peeked_ (fewer when the file is shorter), to
  // be handed out again by Read; a failure throws as Read does.
  void PeekBytes() {
    while (peeked_size_ < sizeof peeked_) {
      std::size_t n = Read(peeked_ + peeked_size_, sizeof peeked_ - peeked_size_);
      if (n == 0) break;
      peeked_size_ += n;
      peeked_pos_ = peeked_size_;
    }
    peeked_pos_ = 0;
  }

  // From here on every read of the file is followed by a look at it: a file written to or
  // cut since it stood as since ends the input. A compressed file checked whole and read
  // again is thus never read half old, half new (a download rewriting it in place). A file
  // renamed over its name leaves the open one as it was, which is then read whole.
  void Watch(const platform::FileState& since) { watched_ = since; }

  // The file as it stands now.
  platform::FileState State() const {
    const platform::Result<platform::FileState> now = file_->State();
    if (!now.ok()) throw ReadFailure(ReadingMessage(path_, now.reason));
    return now.value;
  }

  bool BeginsWithGzipMagic() const {
    return peeked_size_ == 2 && static_cast<unsigned char>(peeked_[0]) == 0x1F &&
           static_cast<unsigned char>(peeked_[1]) == 0x8B;
  }

 private:
  void CheckUnchanged() const {
    if (State() != *watched_) {
      throw ReadFailure(ReadingMessage(path_, "it changed while it was read"));
    }
  }

  std::unique_ptr<platform::InputFile> file_;
  std::string path_;
  std::optional<platform::FileState> watched_;
  char peeked_[2];
  std::size_t peeked_size_ = 0;
  std::size_t peeked_pos_ = 0;
  std::uint64_t file_bytes_read_ = 0;
};

// The text inside a gzip file: every member inflated in turn, so a file made by joining
// gzip files reads as the joined texts. Anything after the last member that does not
// begin another member is refused, as are damaged and cut-off members.
//
// zlib's gzFile (gzdopen, gzread) also reads joined members but cannot serve: gzread
// ignores what follows the last member without an error ("that remaining trailing
// garbage is ignored", zlib.h), and nothing it offers tells where the compressed data
// ended, so such a file could not be refused; it also fails a read interrupted by a
// signal instead of repeating it. Hence inflate, restarted at each member.
class GzipSource final : public ByteSource {
 public:
  GzipSource(std::unique_ptr<PlainFileSource> compressed, std::string path)
      : compressed_(std::move(compressed)),
        path_(std::move(path)),
        in_(new char[kByteBlockSize]) {
    // 16 + MAX_WBITS: a gzip header and trailer around each deflate stream.
    if (inflateInit2(&zs_, 16 + MAX_WBITS) != Z_OK) throw std::bad_alloc();
  }
  ~GzipSource() override { inflateEnd(&zs_); }
  GzipSource(const GzipSource&) = delete;
  GzipSource& operator=(const GzipSource&) = delete;

  // The compressed file, handed back after a reading of the whole text.
  std::unique_ptr<PlainFileSource> TakeCompressed() { return std::move(compressed_); }

  std::uint64_t FileBytesRead() const override { return compressed_->FileBytesRead(); }

  std::size_t Read(char* data, std::size_t size) override {
    if (!failure_.empty()) throw ReadFailure(failure_);
    zs_.next_out = reinterpret_cast<Bytef*>(data);
    zs_.avail_out = static_cast<uInt>(std::min<std::size_t>(size, UINT_MAX));
    const uInt wanted = zs_.avail_out;
    while (zs_.avail_out > 0) {
      // Two bytes at hand, where the file has them: the magic bytes of a next member.
      if (zs_.avail_in < 2 && !in_ended_) Refill();
      if (member_ended_) {
        if (zs_.avail_in == 0) break;  // the end of the text
        if (zs_.avail_in < 2 || zs_.next_in[0] != 0x1F || zs_.next_in[1] != 0x8B) {
          Fail("the compressed data is followed by data that is not compressed");
        }
        inflateReset(&zs_);
        member_ended_ = false;
      }
      switch (inflate(&zs_, Z_NO_FLUSH)) {
        case Z_OK:
          break;
        case Z_STREAM_END:
          member_ended_ = true;
          break;
        case Z_BUF_ERROR:  // no progress: the input has ended inside a member
          Fail("the compressed data is truncated");
        case Z_MEM_ERROR:
          throw std::bad_alloc();
        default: {
          std::string why = "the compressed data is corrupt";
          if (zs_.msg != nullptr) {
            why += " (";
            why += zs_.msg;
            why += ')';
          }
          Fail(why);
        }
      }
    }
    return wanted - zs_.avail_out;
  }

 private:
  // A damaged file stays damaged: every later Read fails the same way.
  [[noreturn]] void Fail(std::string_view why) {
    failure_ = ReadingMessage(path_, why);
    throw ReadFailure(failure_);
  }

  // Moves the unused input to the front of the buffer and reads more behind it.
  void Refill() {
    std::size_t kept = zs_.avail_in;
    if (kept > 0) std::memmove(in_.get(), zs_.next_in, kept);
    std::size_t n = compressed_->Read(in_.get() + kept, kByteBlockSize - kept);
    if (n == 0) in_ended_ = true;
    zs_.next_in = reinterpret_cast<Bytef*>(in_.get());
    zs_.avail_in = static_cast<uInt>(kept + n);
  }

  std::unique_ptr<PlainFileSource> compressed_;
  std::string path_;
  std::unique_ptr<char[]> in_;
  z_stream zs_{};
  bool in_ended_ = false;
  bool member_ended_ = false;
  std::string failure_;
};

// Reads the whole text of a compressed file and drops it: a damaged member throws
// its read failure here.
void CheckWhole(ByteSource& text) {
  auto block = std::make_unique_for_overwrite<char[]>(kByteBlockSize);
  while (text.Read(block.get(), kByteBlockSize) > 0) {
    if (platform::StopRequested()) throw RunStopped{};
  }
}

}  // namespace

std::unique_ptr<ByteSource> OpenByteSource(std::unique_ptr<platform::InputFile> file,
                                           const std::string& path) {
  const bool regular = file->IsRegular();
  auto plain = std::make_unique<PlainFileSource>(std::move(file), path);
  plain->PeekBytes();
  if (!plain->BeginsWithGzipMagic()) return plain;
  if (regular) {
    plain->Watch(plain->State());
    GzipSource whole(std::move(plain), path);
    CheckWhole(whole);
    plain = whole.TakeCompressed();
    plain->Rewind();
  }
  return std::make_unique<GzipSource>(std::move(plain), path);
}

}  // namespace kelvane
