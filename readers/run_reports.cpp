#include "readers/run_reports.h"

#include <algorithm>
#include <charconv>

#include "readers/reader_run.h"

namespace kelvane {

namespace {

// The most characters of the input's name in the status line; a longer one keeps its end.
constexpr std::size_t kStatusNameWidth = 32;

std::string_view InputName(std::string_view input) {
  return input == "-" ? std::string_view("standard input") : input;
}

std::string Duration(long long seconds) {
  if (seconds < 60) return std::to_string(seconds) + " s";
  std::string s = std::to_string(seconds % 60);
  return std::to_string(seconds / 60) + " min " + (s.size() < 2 ? "0" : "") + s + " s";
}

}  // namespace

std::string StatusText(std::string_view input, const ReaderTally& tally,
                       std::uint64_t bytes_read, std::uint64_t size,
                       std::chrono::milliseconds elapsed) {
  std::string name(InputName(input));
  if (name.size() > kStatusNameWidth) {
    name = "..." + name.substr(name.size() - (kStatusNameWidth - 3));
  }
  const int objects = tally.sets_written + tally.sets_skipped + tally.files_failed;
  std::string text =
      " " + name + ": " + std::to_string(objects) + (objects == 1 ? " object" : " objects");
  const long long ms = elapsed.count();
  if (size == 0) return text + ", " + Duration(ms / 1000);
  const double share =
      std::min(1.0, static_cast<double>(bytes_read) / static_cast<double>(size));
  text += ", " + std::to_string(static_cast<int>(share * 100)) + "% read";
  if (share > 0 && ms >= 1000) {
    const double left = static_cast<double>(ms) / 1000 * (1 - share) / share;
    text += ", " + Duration(static_cast<long long>(left + 0.5)) + " left";
  }
  return text;
}

std::string SummaryLine(std::string_view input, const ReaderTally& result, double seconds) {
  std::string line(" ");
  line.append(InputName(input)).append(": ");
  // The files as they are on disk: one replaced by another object's, where the directory
  // ignores letter case, is not there.
  const int files = result.sets_written - result.files_lost;
  line.append(std::to_string(files));
  line.append(files == 1 ? " ELM file written (" : " ELM files written (");
  line.append(std::to_string(result.files_unchanged)).append(" unchanged), ");
  if (result.pruning) {
    line.append(std::to_string(result.files_pruned));
    line.append(result.dry_run ? " to prune, " : " pruned, ");
  }
  line.append(std::to_string(result.sets_skipped)).append(" skipped, ");
  line.append(std::to_string(result.files_failed)).append(" failed in ");
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2).ptr;
  return line.append(digits, end).append(" s");
}

}  // namespace kelvane
