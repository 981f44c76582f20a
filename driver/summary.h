#pragma once
// The line that ends the conversion of one input, on standard error.

#include <string>
#include <string_view>

namespace kelvane {
struct ReaderResult;

// " <input>: <n> ELM files written (<u> unchanged), <s> skipped, <f> failed in <t> s",
// such as " MPCORB.DAT: 4998 ELM files written (4990 unchanged), 0 skipped, 0 failed in
// 0.31 s" ("1 ELM file" for one).
// Given: input, the input's name ("-" is named "standard input"); result, its tally;
//        seconds, the wall time its conversion took, written with two decimals.
std::string SummaryLine(std::string_view input, const ReaderResult& result, double seconds);

}  // namespace kelvane
