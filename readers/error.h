#pragma once
// The two reports that end a reader's run at once, on standard output.

#include <string_view>

namespace kelvane {
class Console;

// The decoding-error report: two empty lines, "Error while decoding <Element> for <Name>",
// one empty line; then the program ends with status 1. ELM files already written stay.
[[noreturn]] void Error(std::string_view Name, std::string_view Element, Console& console);

// The message for an input that cannot be opened, "Can not open input file <InFile>" and
// an empty line, on standard output; then the program ends with status 1.
[[noreturn]] void CannotOpenInput(std::string_view InFile, Console& console);
}  // namespace kelvane
