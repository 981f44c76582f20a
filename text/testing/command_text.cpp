/*
 * Prepares text for comparison in tests: MaskedTimes replaces a measured time by #, the mark that
 * Summary puts into the line it builds.
 */
#include <regex>
#include <sstream>

#include "text/testing/run_kelvane.h"

namespace kelvane::testkit {

std::string MaskedTimes(std::string_view text) {
  static const std::regex time(" failed in [0-9]+\\.[0-9][0-9] s(\r?\n|$)");
  // For example, " failed in 0.25 s" becomes " failed in # s"; $1 puts back the LF or CR LF that
  // was matched.
  return std::regex_replace(std::string(text), time, " failed in # s$1");
}

std::string Summary(std::string_view input, int written, int unchanged, int skipped,
                    int failed) {
  std::string line(" ");
  line.append(input).append(": ").append(std::to_string(written));
  // Only a count of 1 takes the singular; 0 gives "ELM files".
  line.append(written == 1 ? " ELM file written (" : " ELM files written (");
  line.append(std::to_string(unchanged)).append(" unchanged), ");
  line.append(std::to_string(skipped)).append(" skipped, ");
  return line.append(std::to_string(failed)).append(" failed in # s\n");
}

std::vector<std::string> SplitWords(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace kelvane::testkit
