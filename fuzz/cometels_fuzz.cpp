// The one-line comet file reader on arbitrary files: the input is the file's bytes, and
// the reader asks nothing (console input has ended at once). The run must end in an
// orderly way, and every file it leaves must hold one complete ELM line.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "readers/read_cometels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("\x1F\x8B")) return 0;  // decompressed: the gzip target covers that
  const std::string input = WriteInputFile("input.txt", bytes);
  ScriptedConsole console({});
  RunToOrderlyEnd(console.console(), bytes, [&input](Console& c) {
    ReaderTally tally;
    ReadCometEls(input, ScratchContext(c), tally);
  });
  CheckAndRemoveElmFiles("input.txt");
  return 0;
}
