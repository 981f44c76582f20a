// The element block reader on arbitrary files with arbitrary answers at its prompts.
//
// Input: the answers typed at the console (designations, comet magnitudes), a NUL byte,
// then the file's bytes; without a NUL the whole input is the file and the console input
// has ended at once. The run must end in an orderly way, and every file it leaves must
// hold one complete ELM line.

#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "readers/read_elems.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string_view answers;
  if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) {
    answers = bytes.substr(0, nul);
    bytes.remove_prefix(nul + 1);
  }
  if (bytes.starts_with("\x1F\x8B")) return 0;  // decompressed: the gzip target covers that
  const std::string input = WriteInputFile("input.txt", bytes);
  ScriptedConsole console(answers);
  RunToOrderlyEnd(console.console(), bytes, [&input](Console& c) {
    ReaderTally tally;
    ReadElems(input, ScratchContext(c), tally);
  });
  CheckAndRemoveElmFiles("input.txt");
  return 0;
}
