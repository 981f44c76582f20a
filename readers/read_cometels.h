#pragma once
// The comet file reader: the MPC's one-line comet file, a comet a line, into ELM files.

#include <string_view>

#include "readers/reader_run.h"

namespace kelvane {

// Converts the MPC's one-line comet file (CometEls.txt, plain or gzip-compressed) into
// one comet ELM file per line, without questions.
//
// Given: file, the input opened by OpenInput and not read from yet; context; tally,
//        counted into as the run goes.
// Effects: for every line of 100 characters or more, " Reading data for <Name>... " and
//          the ELM file MakeFileName(Name) in the output directory (a later line of the
//          same file name replaces the earlier file). Shorter lines are passed over
//          without a message.
// Notes: 1. A line whose perihelion date, q, e, H or G is not a number (or lies beyond
//           the range of its single-precision target) is skipped: a warning naming its
//           designation goes to standard error and the run goes on. Such a line's
//           reference is not carried to the lines after it.
//        2. An ELM file that cannot be created is reported and skipped; one that cannot
//           be written ends the run at once (ReaderRun::Write).
//        3. A read failure ends the input (ConversionEnd, kInputFailed); an input without
//           an orbit line is told (ReaderRun::Finish).
//        4. With a selection, the lines of other comets are passed over without a word.
void ReadCometEls(TextFile& file, const ReaderContext& context, ReaderTally& tally);
// The same for the input InFile ("-": standard input), opened and refused as OpenInput
// does.
void ReadCometEls(std::string_view InFile, const ReaderContext& context, ReaderTally& tally);
}  // namespace kelvane
