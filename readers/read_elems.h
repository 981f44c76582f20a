#pragma once
// The block reader: MPC element blocks, with the console dialogue that completes each,
// into ELM files.

#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {

// Converts a text file of MPC element blocks (comets and minor planets) into one ELM file
// per block, asking at the console for each designation and a comet's two magnitudes,
// and counts into tally as the run goes. A block that does not decode ends the run
// (ReaderRun::DecodingError); an ELM file that cannot be created is reported and skipped,
// one that cannot be written ends the run at once (ReaderRun::Write).
// Given: file, the input opened by OpenInput and not read from yet.
// Notes: 1. With a selection, the blocks of other objects are read without a question.
//        2. An input without a block is told (ReaderRun::Finish).
void ReadElems(TextFile& file, const ReaderContext& context, ReaderTally& tally);
// The same for the input InFile, opened and refused as OpenInput does.
void ReadElems(std::string_view InFile, const ReaderContext& context, ReaderTally& tally);
}  // namespace kelvane
