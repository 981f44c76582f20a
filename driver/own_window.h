#pragma once
// The end of a run in a console window of its own (platform::HasConsoleOfItsOwn: started
// from Explorer by a double-click or a file dropped on the program), which the system
// closes as soon as the program ends: the last lines stay up until the user presses
// Enter.

#include <optional>
#include <string>

namespace kelvane {
class Console;

// Writes " The ELM files are in <folder>" when a conversion opened its output directory,
// then the prompt " Press Enter to close this window. ", and waits for a line of input.
// Given: output, the output directory of the conversion as given ("" the current one),
//   nothing when no conversion opened one (the help texts, a wrong command line).
// Notes:
//  1. The end of the input ends the wait quietly: there is nothing more to read.
//  2. A stop request during the wait ends it as it ends every console read (RunStopped).
void HoldWindowUntilEnter(Console& console, const std::optional<std::string>& output);

}  // namespace kelvane
