/*
 * Builds one input's closing line by appending its tally to a single string in output order; the
 * caller gets it without a line end.
 */
#include "driver/summary.h"

#include <charconv>

#include "readers/reader_result.h"

namespace kelvane {

std::string SummaryLine(std::string_view input, const ReaderResult& result, double seconds) {
  std::string line(" ");
  line.append(input == "-" ? "standard input" : input).append(": ");
  line.append(std::to_string(result.sets_written));
  // Exactly 1 takes the singular; 0 gives "0 ELM files written".
  line.append(result.sets_written == 1 ? " ELM file written (" : " ELM files written (");
  line.append(std::to_string(result.files_unchanged)).append(" unchanged), ");
  line.append(std::to_string(result.sets_skipped)).append(" skipped, ");
  line.append(std::to_string(result.files_failed)).append(" failed in ");
  char digits[32];
  // to_chars writes no terminating NUL, so the returned end bounds the append below; 0.314 becomes
  // "0.31".
  const auto end =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2).ptr;
  return line.append(digits, end).append(" s");
}

}  // namespace kelvane
