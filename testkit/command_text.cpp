/*
 * Builds the summary line a test expects and masks the run time in real output, so that the two
 * can be compared as plain strings.
 */
#include <regex>
#include <sstream>

#include "testkit/run_kelvane.h"

namespace kelvane::testkit {

std::string MaskedTimes(std::string_view text) {
  // The time must have two decimals and end its line: "0 failed in 0.31 s" becomes "0 failed in #
  // s". $3 puts back the line end, CRLF included.
  static const std::regex time("( (failed|pruned|to prune|moved naming|to move naming)) in [0-9]+\\.[0-9][0-9] s(\r?\n|$)");
  return std::regex_replace(std::string(text), time, "$1 in # s$3");
}

std::string Summary(std::string_view input, const SetCounts& counts) {
  // Pruned and moved sets stay out of this sum: with 1 created, 2 unchanged and met 5 the line
  // says "5 sets, 3 chosen: ".
  const int sets =
      counts.created + counts.changed + counts.unchanged + counts.skipped + counts.failed;
  std::string line("kelvane: ");
  line.append(input).append(": ");
  if (counts.met) {
    line.append(std::to_string(*counts.met)).append(*counts.met == 1 ? " set, " : " sets, ");
    line.append(std::to_string(sets)).append(" chosen: ");
  } else {
    line.append(std::to_string(sets)).append(sets == 1 ? " set: " : " sets: ");
  }
  if (counts.dry_run) line.append("would be ");
  line.append(std::to_string(counts.created)).append(" new, ");
  line.append(std::to_string(counts.changed)).append(" changed, ");
  line.append(std::to_string(counts.unchanged)).append(" unchanged, ");
  line.append(std::to_string(counts.skipped)).append(" skipped, ");
  line.append(std::to_string(counts.failed)).append(" failed");
  // A pruned count of 0 is still printed, an absent one is not; moved shows only above 0.
  if (counts.pruned) {
    line.append(", ").append(std::to_string(*counts.pruned));
    line.append(counts.dry_run ? " to prune" : " pruned");
  }
  if (counts.moved > 0) {
    line.append(", ").append(std::to_string(counts.moved));
    line.append(counts.dry_run ? " to move naming" : " moved naming");
  }
  return line.append(" in # s\n");
}

// Quotes do not group words; empty text gives none.
std::vector<std::string> SplitWords(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace kelvane::testkit
