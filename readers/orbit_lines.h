#pragma once
// The run of a one-line file, where every orbit stands on a line of its own (the orbit
// database, the comet file): each line long enough to hold an orbit goes to the reader's
// line conversion; shorter lines (headings, separators, empty lines) are passed over
// without a message.

#include <cstddef>
#include <string_view>

#include "readers/reader_run.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

// Reads InFile (plain or gzip-compressed; "-" standard input) line by line by the
// database line rule and hands every line of at least shortest_orbit_line characters to a
// LineConverter of the run, in order; returns the run's tally.
//
// Given: LineConverter(ReaderRun&), with bool Convert(const LineText& Line) returning
//   false when the run must end at once.
// Notes: 1. An input that cannot be opened is reported (CannotOpenInput); a read failure
//           throws InputError.
template <typename LineConverter>
ReaderResult ReadOrbitLines(std::string_view InFile, std::size_t shortest_orbit_line,
                            const ReaderContext& context) {
  ReaderRun run(context);
  LineConverter converter(run);
  TextFile file;
  run.Open(file, InFile);
  LineText Line;
  while (!file.AtEndOfText()) {
    file.ReadRecordLine(Line);
    run.Tick();
    if (Line.size() >= shortest_orbit_line && !converter.Convert(Line)) break;
  }
  return run.result();
}

}  // namespace kelvane
