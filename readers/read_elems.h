#pragma once
#include <string_view>

namespace kelvane {
class Console;

// Converts a text file of MPC element blocks (comets and minor planets) into one ELM file
// per block, asking at the console for each designation and a comet's two magnitudes.
// A block that does not decode ends the program through Error.
void ReadElems(std::string_view InFile, Console& console);
}  // namespace kelvane
