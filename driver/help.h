#pragma once

namespace kelvane {
class Console;

// Writes the 17 lines of the help text.
void PrintHelpMsg(Console& console);
}  // namespace kelvane
