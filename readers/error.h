#pragma once
// The reports that end a reader's run at once.

#include <string_view>

#include "readers/line_shape.h"

namespace kelvane {
class Console;

// An input that is not converted at all (it cannot be opened, or it is of another
// format), after its message: the program goes on with its next input.
struct InputNotRead {};

// An input given to the block reader by its name whose first lines have the shape of
// another format's lines: nothing has been asked or written. The caller says so.
struct InputOfOtherFormat {
  LineShape shape;
};

// The decoding-error report: two empty lines, "Error while decoding <Element> for <Name>",
// one empty line; then the program ends with status 1. ELM files already written stay.
[[noreturn]] void Error(std::string_view Name, std::string_view Element, Console& console);

// The message for an input that cannot be opened, "Can not open input file <InFile>" and
// an empty line, on standard output; then InputNotRead is thrown.
[[noreturn]] void CannotOpenInput(std::string_view InFile, Console& console);
}  // namespace kelvane
