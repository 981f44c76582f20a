#pragma once
// The two lines that report on the conversion of one input, on standard error: the status
// line drawn while it runs and the summary line that ends it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {
struct ReaderTally;

// " <input>: <n> objects, <p>% read, <t> left", such as " MPCORB.DAT: 1200 objects, 37%
// read, 5 s left" ("1 object" for one); the time left is given from the first second
// on, once some of the input is read.
// Given: input, the input's name as typed; tally, the run's so far (objects: the element
//        sets written, skipped or failed); bytes_read and size, of the input file;
//        elapsed, since the run began.
// Notes: 1. "-" is named "standard input"; a name longer than 32 characters keeps its
//           last 29 after "...".
//        2. An input of unknown size (size 0: a pipe) gives the time elapsed instead,
//           " <input>: <n> objects, <t>".
//        3. A time is " <s> s" below a minute, else " <m> min <ss> s".
std::string StatusText(std::string_view input, const ReaderTally& tally,
                       std::uint64_t bytes_read, std::uint64_t size,
                       std::chrono::milliseconds elapsed);

// " <input>: <n> ELM files written (<u> unchanged), <s> skipped, <f> failed in <t> s",
// such as " MPCORB.DAT: 4998 ELM files written (4990 unchanged), 0 skipped, 0 failed in
// 0.31 s" ("1 ELM file" for one); with --prune "<p> pruned, " after the unchanged ones
// (with --dry-run "<p> to prune, ").
// Given: input, the input's name ("-" is named "standard input"); result, its tally (the
//        files written are the sets written less the files lost to letter case);
//        seconds, the wall time its conversion took, written with two decimals.
std::string SummaryLine(std::string_view input, const ReaderTally& result, double seconds);

}  // namespace kelvane
