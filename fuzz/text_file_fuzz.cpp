// Line, character and end-of-text reading of a text file on arbitrary bytes.
//
// Input: a flags byte (bits 0-1: how the reading ends, by lines, record lines or
// characters; bit 2: put the bytes behind a first block so that a block boundary falls
// offset bytes into them), the offset byte, the script length byte, the script (one read
// per byte, see PlayScript), then the file's bytes. The file is read from disk through
// TextFile and every read compared with the reading rules.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "fuzz/text_script.h"
#include "text/byte_source.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  if (size < 3) return 0;
  const unsigned flags = data[0];
  const std::size_t offset = data[1];
  const std::size_t script_size = std::min<std::size_t>(data[2], size - 3);
  const std::string_view script(reinterpret_cast<const char*>(data) + 3, script_size);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 3 + script_size,
                         size - 3 - script_size);
  // A file beginning with the gzip magic is decompressed: that path has a target of its own.
  if (bytes.starts_with("\x1F\x8B")) return 0;

  const std::string text =
      flags & 4 ? BehindBlockPadding(bytes, offset, kByteBlockSize) : std::string(bytes);
  const std::string input = WriteInputFile("input.txt", text);
  TextFile file;
  if (!file.Open(input)) Finding("a written file does not open");
  TextModel model(text);
  static constexpr Drain kDrains[] = {Drain::kLines, Drain::kRecordLines, Drain::kChars,
                                      Drain::kLines};
  PlayScript(file, model, script, kDrains[flags & 3]);
  return 0;
}
