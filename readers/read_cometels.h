#pragma once
#include <string_view>

namespace kelvane {
class Console;

// Converts the MPC's one-line comet file (CometEls.txt, plain or gzip-compressed) into
// one comet ELM file per line, without questions.
void ReadCometEls(std::string_view InFile, Console& console);
}  // namespace kelvane
