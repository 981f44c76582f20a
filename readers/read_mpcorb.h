#pragma once
// The database reader: the MPC orbit database, an orbit a line, into ELM files named by
// designation.

#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {

// Converts the MPC orbit database (MPCORB.DAT, plain or gzip-compressed) into one ELM
// file per orbit line, named by the packed designation, without questions.
//
// Given: file, the input opened by OpenInput and not read from yet; context; tally,
//        counted into as the run goes.
// Effects: a line without a usable orbit is skipped with a warning and the run goes on;
//          so does an ELM file that cannot be created. One that cannot be written ends
//          the run at once (ReaderRun::Write).
// Notes: 1. A read failure ends the input (ConversionEnd, kInputFailed); an input without
//           an orbit line is told (ReaderRun::Finish).
//        2. With a selection, the lines of other objects are passed over without a word.
void ReadMPCOrb(TextFile& file, const ReaderContext& context, ReaderTally& tally);
// The same for the input InFile ("-": standard input), opened and refused as OpenInput
// does.
void ReadMPCOrb(std::string_view InFile, const ReaderContext& context, ReaderTally& tally);
}  // namespace kelvane
