#pragma once
#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {

// Converts a text file of MPC element blocks (comets and minor planets) into one ELM file
// per block, asking at the console for each designation and a comet's two magnitudes,
// and counts into tally as the run goes. A block that does not decode ends the run
// (ReaderRun::DecodingError); an ELM file that cannot be created is reported and skipped,
// one that cannot be written ends the run at once (ReaderRun::Write).
// Notes: 1. With a selection, the blocks of other objects are read without a question.
//        2. Chosen by the input's name (context.chosen_by_name), the reader first looks at
//           the first lines: when one has the shape of a database or comet-file line, the
//           input ends unconverted before the first question (ConversionEnd,
//           kInputNotConverted): " <InFile> looks like the orbit database, not element
//           blocks: not converted; "kelvane --format database <InFile>" reads it as the
//           database" (or the comet file, --format comets).
//        3. An input that cannot be opened is reported (ReaderRun::Open).
void ReadElems(std::string_view InFile, const ReaderContext& context, ReaderTally& tally);
}  // namespace kelvane
