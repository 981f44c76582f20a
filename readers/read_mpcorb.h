#pragma once
#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {

// Converts the MPC orbit database (MPCORB.DAT, plain or gzip-compressed) into one ELM
// file per orbit line, named by the packed designation, without questions.
//
// Given: InFile, the file's name as typed ("-": standard input); context; tally, counted
//        into as the run goes.
// Effects: a line without a usable orbit is skipped with a warning and the run goes on;
//          so does an ELM file that cannot be created. One that cannot be written ends
//          the run at once (ReaderRun::Write).
// Notes: 1. An input that cannot be opened is reported (ReaderRun::Open); a read
//           failure ends the input (ConversionEnd, kInputFailed).
//        2. With a selection, the lines of other objects are passed over without a word.
void ReadMPCOrb(std::string_view InFile, const ReaderContext& context, ReaderTally& tally);
}  // namespace kelvane
