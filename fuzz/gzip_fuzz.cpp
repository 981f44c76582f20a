// The compressed-input path: TextFile on files that begin with the gzip magic bytes.
//
// Input: a mode byte (bits 0-1 the mode below; bit 2: a first block of text in front, so
// that a boundary of the decompressed blocks falls offset bytes into the text; bits 3-4:
// how the reading ends in mode 1), the offset byte, a split byte, a level byte, the
// script length byte, the script (see PlayScript), then the payload.
// Modes:
//  0. "1F 8B" and the payload as they are: whatever the bytes, reading ends at the end of
//     the text or with a read failure (ConversionEnd) naming the file and the damage.
//  1. The payload compressed, as one gzip member or split into two (split byte / 256 of
//     the way in, 0 for one member), at the level byte % 10: every read gives what
//     reading the uncompressed text gives.
//  2. As 1, cut inside its last member: reading every byte ends with a read failure, and
//     each read before it gives what the uncompressed text gives.
//  3. As 1, followed by bytes that do not begin another member (the payload's last
//     1 + level % 8 bytes): as 2.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_script.h"
#include "text/byte_source.h"
#include "text/run_end.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane::fuzz {
namespace {

constexpr const char* kName = "input.gz";

// text as one gzip member.
std::string GzipMember(std::string_view text, int level) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    Finding("zlib cannot start compressing");
  }
  std::string out(deflateBound(&zs, text.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  if (deflate(&zs, Z_FINISH) != Z_STREAM_END) Finding("zlib cannot compress");
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// A failure must name the file at path and say what is wrong with its compressed data.
void CheckFailure(const ConversionEnd& failure, const std::string& path) {
  if (!std::string_view(failure.what()).starts_with("kelvane: " + path +
                                                    ": can not read: the compressed data ")) {
    Finding(std::string("a compressed-input failure with the message \"") + failure.what() + "\"");
  }
}

// Opens path and reads its whole text by lines; a failure, also one met by the check of
// the whole file when it is opened, must name the file and the damage.
void ReadToTheEnd(TextFile& file, const std::string& path) {
  try {
    if (!file.Open(path)) Finding("a written file does not open");
    LineText line;
    while (!file.AtEndOfText()) file.ReadLine(line);
  } catch (const ConversionEnd& failure) {
    CheckFailure(failure, path);
  }
}

}  // namespace
}  // namespace kelvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  constexpr std::size_t kHeader = 5;
  if (size < kHeader) return 0;
  const unsigned mode = data[0] & 3;
  const std::size_t offset = data[1];
  const unsigned split = data[2];
  const int level = data[3] % 10;
  const std::size_t script_size = std::min<std::size_t>(data[4], size - kHeader);
  const std::string_view script(reinterpret_cast<const char*>(data) + kHeader, script_size);
  const std::string_view payload(reinterpret_cast<const char*>(data) + kHeader + script_size,
                                 size - kHeader - script_size);
  const std::string path = ScratchDirectory() + "/" + kName;
  TextFile file;

  if (mode == 0) {
    WriteInputFile(kName, "\x1F\x8B" + std::string(payload));
    ReadToTheEnd(file, path);
    return 0;
  }

  std::string_view text_bytes = payload;
  std::string garbage;
  if (mode == 3) {
    const std::size_t n = std::min<std::size_t>(1 + data[3] % 8, payload.size());
    garbage = payload.substr(payload.size() - n);
    text_bytes.remove_suffix(n);
    if (garbage.empty()) garbage = "x";
    if (garbage.starts_with("\x1F\x8B")) garbage[1] = 'x';
  }
  const std::string text = data[0] & 4 ? BehindBlockPadding(text_bytes, offset, kByteBlockSize)
                                       : std::string(text_bytes);
  const std::size_t first_size = split == 0 ? text.size() : text.size() * split / 256;
  std::string compressed = GzipMember(std::string_view(text).substr(0, first_size), level);
  std::size_t last_member = 0;
  if (first_size < text.size()) {
    last_member = compressed.size();
    compressed += GzipMember(std::string_view(text).substr(first_size), level);
  }
  if (mode == 2) {
    // Keep the magic bytes, and at least one byte of the last member.
    const std::size_t lowest = std::max<std::size_t>(last_member + 1, 2);
    const std::size_t span = compressed.size() - lowest;  // the member is longer than 2 bytes
    compressed.resize(lowest + (static_cast<std::size_t>(split) * 257 + offset) % span);
  }
  compressed += garbage;
  WriteInputFile(kName, compressed);

  TextModel model(text);
  static constexpr Drain kDrains[] = {Drain::kLines, Drain::kRecordLines, Drain::kChars,
                                      Drain::kLines};
  const Drain drain = mode == 1 ? kDrains[(data[0] >> 3) & 3] : Drain::kChars;
  try {
    // A regular file is checked whole when it is opened: damage shows there already.
    if (!file.Open(path)) Finding("a written file does not open");
    PlayScript(file, model, script, drain);
  } catch (const ConversionEnd& failure) {
    CheckFailure(failure, path);
    if (mode == 1) Finding(std::string("intact compressed data refused: ") + failure.what());
    return 0;
  }
  if (mode != 1) Finding("damaged compressed data read to its end without a failure");
  return 0;
}
