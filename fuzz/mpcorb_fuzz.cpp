// The database reader on arbitrary lines: the input is the file's bytes. The run must end
// in an orderly way, and every file it leaves must hold one complete ELM line.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "readers/read_mpcorb.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  // A file beginning with the gzip magic is decompressed: the gzip target covers that.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.starts_with("\x1F\x8B")) return 0;
  const std::string input = WriteInputFile("input.dat", bytes);
  ScriptedConsole console({});
  RunToOrderlyEnd(console.console(), bytes, [&input](Console& c) {
    ReaderTally tally;
    ReadMPCOrb(input, ScratchContext(c), tally);
  });
  CheckAndRemoveElmFiles("input.dat");
  return 0;
}
