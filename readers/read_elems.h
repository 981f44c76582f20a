#pragma once
#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {
class Console;

// Converts a text file of MPC element blocks (comets and minor planets) into one ELM file
// per block, asking at the console for each designation and a comet's two magnitudes.
// Returns the tally of the run. A block that does not decode ends the program through
// Error; an ELM file that cannot be created is reported and skipped, one that cannot be
// written ends the run at once.
// Notes: 1. With a selection, the blocks of other objects are read without a question.
//        2. Chosen by the input's name (context.chosen_by_name), the reader first looks at
//           the first lines: when one has the shape of a database or comet-file line, it
//           throws InputOfOtherFormat before the first question.
//        3. An input that cannot be opened is reported (CannotOpenInput).
[[nodiscard]] ReaderResult ReadElems(std::string_view InFile,
                                        const ReaderContext& context);
}  // namespace kelvane
