#pragma once
// The two lines that report on the conversion of one input, on standard error: the status
// line drawn while it runs and the summary line that ends it.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {
struct ReaderTally;

// "kelvane: <input>: <n> objects, <p>% read, <t> left", such as "kelvane: MPCORB.DAT: 1200
// objects, 37% read, 5 s left" ("1 object" for one); the time left is given from the
// first second on, once some of the input is read.
// Given: input, the input's name as typed; tally, the run's so far (objects: the element
//        sets written, skipped or failed); bytes_read and size, of the input file;
//        elapsed, since the run began.
// Notes: 1. "-" is named "standard input"; a name longer than 32 characters keeps its
//           last 29 after "...".
//        2. An input of unknown size (size 0: a pipe) gives the time elapsed instead,
//           "kelvane: <input>: <n> objects, <t>".
//        3. A time is "<s> s" below a minute, else "<m> min <ss> s".
std::string StatusText(std::string_view input, const ReaderTally& tally,
                       std::uint64_t bytes_read, std::uint64_t size,
                       std::chrono::milliseconds elapsed);

// "kelvane: <input>: <n> sets: <a> new, <c> changed, <u> unchanged, <s> skipped, <f>
// failed in <t> s", such as "kelvane: MPCORB.DAT: 4998 sets: 10 new, 20 changed, 4968
// unchanged, 0 skipped, 0 failed in 0.21 s" ("1 set" for one); with --prune ", <p>
// pruned" before " in", then, when files moved from one naming to the other, ", <m>
// moved naming"; a dry run says "would be" before the counts ("4998 sets: would be 1 new,
// 4 changed, ...") and ", <p> to prune", ", <m> to move naming".
// Given: input, the input's name ("-" is named "standard input"); result, its tally;
//        seconds, the wall time its conversion took, written with two decimals.
// Notes: 1. The sets are those converted: written (new, changed or unchanged files, and
//           ELM lines written to standard output, counted as new), skipped, or failed.
//           With a selection (--only, --where) every set met comes first, then those
//           chosen: "kelvane: MPCORB.DAT: 4998 sets, 210 chosen: 210 new, ...".
//        2. Failed are the files that could not be written, the set that could not be
//           decoded, and the files lost to letter case (files as they are on disk).
std::string SummaryLine(std::string_view input, const ReaderTally& result, double seconds);

}  // namespace kelvane
