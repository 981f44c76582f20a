#pragma once
// The help text that earlier versions showed, kept as it was.

namespace kelvane {
class Console;

// Writes the 17 lines of the help text.
void PrintHelpMsg(Console& console);
}  // namespace kelvane
