/*
 * Turns a byte source into lines, characters or a view of the bytes ahead. The readers share one
 * buffer whose unread bytes lie in [begin_, end_); they go through Fill, which loads the next
 * block once that range is empty, so a line may span blocks. The first Fill after an open also
 * passes over a byte-order mark and may put a UTF-16 decoder in front of the source. Both ways of
 * opening call Close first, so a failed one leaves a text that reads as empty.
 */
#include "text/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/process.h"
#include "text/byte_source.h"
#include "text/run_end.h"
#include "text/utf16_source.h"

namespace kelvane {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = '\x1A';  // end of text

// A Find cache that has not looked at the current block yet.
constexpr std::size_t kUnscanned = SIZE_MAX;

constexpr bool EndsTakenRun(char c) { return c == kCR || c == kLF || c == kCtrlZ; }

}  // namespace

TextFile::TextFile() = default;
TextFile::~TextFile() = default;

bool TextFile::Open(std::string_view path, Utf16 utf16) {
  Close();
  std::string name(path);
  platform::Result<std::unique_ptr<platform::InputFile>> opened = platform::InputFile::Open(name);
  if (!OpenOn(std::move(opened), std::move(name))) return false;
  // Set after OpenOn because Close has reset it; the mark is not looked at before the first Fill,
  // so this is still in time.
  utf16_ = utf16;
  return true;
}

bool TextFile::OpenStandardInput() {
  Close();
  return OpenOn(platform::InputFile::OpenStandardInput(), "-");
}

bool TextFile::OpenOn(platform::Result<std::unique_ptr<platform::InputFile>> opened,
                      std::string path) {
  if (opened.status == platform::Status::kInterrupted) throw RunStopped{};
  if (!opened.ok()) {
    open_failure_ = std::move(opened.reason);
    return false;
  }
  // Identity and size are taken before the file is moved into its source. The members change only
  // after OpenByteSource has returned, so an exception from it leaves the object closed.
  const platform::FileId id = opened.value->Id();
  const std::uint64_t size = opened.value->Size();
  std::unique_ptr<ByteSource> source = OpenByteSource(std::move(opened.value), path);
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(kByteBlockSize);
  source_ = std::move(source);
  path_ = std::move(path);
  id_ = id;
  file_size_ = size;
  at_start_ = true;
  return true;
}

// Keeps buffer_ for the next open and open_failure_ for the caller. id_ may stay stale because
// id() tests source_ first.
void TextFile::Close() {
  source_.reset();
  begin_ = end_ = 0;
  exhausted_ = false;
  at_start_ = false;
  utf16_ = Utf16::kAsBytes;
  path_.clear();
  file_size_ = 0;
  lines_read_ = 0;
}

std::uint64_t TextFile::FileBytesRead() const { return source_ ? source_->FileBytesRead() : 0; }

std::string_view TextFile::Lookahead() {
  if (!Fill()) return {};
  return std::string_view(buffer_.get() + begin_, end_ - begin_);
}

std::string_view TextFile::Lookahead(std::size_t at_least) {
  if (!Fill()) return {};
  while (end_ - begin_ < at_least && !exhausted_ && end_ < kByteBlockSize) {
    const std::size_t n = source_->Read(buffer_.get() + end_, kByteBlockSize - end_);
    end_ += n;
    exhausted_ = n == 0;
    // A cached "none" is the old end_: if the block grew from 100 to 150 bytes, Find would go on
    // reporting a line break at 100.
    cr_at_ = lf_at_ = kUnscanned;  // the block has grown
  }
  return std::string_view(buffer_.get() + begin_, end_ - begin_);
}

bool TextFile::Fill() {
  if (begin_ < end_) return true;
  if (exhausted_ || !source_) return false;
  // Between blocks, so that a long stretch of input without console output still stops.
  if (platform::StopRequested()) throw RunStopped{};
  std::size_t n = source_->Read(buffer_.get(), kByteBlockSize);
  begin_ = 0;
  end_ = n;
  cr_at_ = lf_at_ = kUnscanned;
  if (n == 0) exhausted_ = true;
  if (at_start_) {
    // Cleared before the recursion, which then finds the rest of this block or, when the mark was
    // all of it, reads the next one.
    at_start_ = false;
    TakeByteOrderMark();
    return Fill();
  }
  return n > 0;
}

void TextFile::TakeByteOrderMark() {
  const auto start = [&] { return std::string_view(buffer_.get(), end_); };
  // With only EF read, the UTF-8 mark is still possible and reading goes on; EF 41 rules it out.
  const auto could_become = [&](std::string_view mark) {
    return end_ < mark.size() && mark.starts_with(start());
  };
  // A pipe may hand out the mark in pieces: read on while the bytes could still be one.
  while (!exhausted_ && (could_become(kUtf8Mark) ||
                         (utf16_ == Utf16::kDecoded && (could_become(kUtf16LittleEndianMark) ||
                                                        could_become(kUtf16BigEndianMark))))) {
    const std::size_t n = source_->Read(buffer_.get() + end_, kByteBlockSize - end_);
    end_ += n;
    exhausted_ = n == 0;
  }
  if (start().starts_with(kUtf8Mark)) {
    begin_ = kUtf8Mark.size();
  } else if (utf16_ == Utf16::kDecoded && (start().starts_with(kUtf16LittleEndianMark) ||
                                           start().starts_with(kUtf16BigEndianMark))) {
    source_ = DecodeUtf16(start().substr(2), std::move(source_), start()[0] == '\xFE');
    begin_ = end_ = 0;
    // The end seen so far was that of the raw source; the decoder may still hold bytes to hand
    // out.
    exhausted_ = false;
  }
}

std::size_t TextFile::Find(char c, std::size_t& at) {
  // A position before begin_ has been consumed. In "ab\ncd\n" LF is found at 2; once begin_ is 3
  // the next call scans again and finds 5, while the CR answer, 6 for none, stays valid.
  if (at == kUnscanned || at < begin_) {
    const char* block = buffer_.get();
    const void* hit = std::memchr(block + begin_, c, end_ - begin_);
    at = hit != nullptr ? static_cast<std::size_t>(static_cast<const char*>(hit) - block) : end_;
  }
  return at;
}

std::size_t TextFile::ReadLineInto(char* out, std::size_t n) {
  if (!AtEndOfText()) ++lines_read_;
  // Take characters up to the line end, a Ctrl-Z or n of them.
  std::size_t taken = 0;
  bool stopped = false;
  while (taken < n && !stopped) {
    if (!Fill()) return taken;
    const char* p = buffer_.get() + begin_;
    std::size_t limit = std::min(end_ - begin_, n - taken);
    std::size_t i = 0;
    while (i < limit && !EndsTakenRun(p[i])) ++i;
    std::memcpy(out + taken, p, i);
    taken += i;
    begin_ += i;
    // Stopping short of limit means p[i] is a CR, LF or Ctrl-Z, left unread for the loop below.
    stopped = i < limit;
  }
  // Skip the rest of the line through its line end; stop in front of a Ctrl-Z.
  for (;;) {
    if (!Fill()) return taken;
    const char* block = buffer_.get();
    std::size_t i = begin_;
    while (i < end_ && !EndsTakenRun(block[i])) ++i;
    if (i == end_) {
      begin_ = end_;
      continue;
    }
    // Copied because the Fill after a CR may overwrite the block.
    char c = block[i];
    if (c == kCtrlZ) {
      begin_ = i;
      return taken;
    }
    begin_ = i + 1;
    // An LF right after a CR belongs to the same line end, even across blocks.
    if (c == kCR && Fill() && buffer_[begin_] == kLF) ++begin_;
    return taken;
  }
}

bool TextFile::ReadRecordLine(LineText& line) {
  line.clear();
  while (Fill()) {
    std::size_t stop = std::min(Find(kCR, cr_at_), Find(kLF, lf_at_));
    line.append(std::string_view(buffer_.get() + begin_, stop - begin_));
    if (stop < end_) {
      begin_ = stop + 1;
      return true;
    }
    // No break in this block: its bytes are already in line, and the next block continues the same
    // line.
    begin_ = end_;
  }
  return false;
}

bool TextFile::AtEndOfText() { return !Fill() || buffer_[begin_] == kCtrlZ; }

char TextFile::ReadChar() {
  // A Ctrl-Z within the text is returned too, but consumed, so callers need AtEndOfText or context
  // to tell the two apart.
  if (!Fill()) return kCtrlZ;
  return buffer_[begin_++];
}

}  // namespace kelvane
