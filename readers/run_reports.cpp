#include "readers/run_reports.h"

#include <algorithm>
#include <charconv>

#include "readers/reader_run.h"
#include "text/message_line.h"

namespace kelvane {

namespace {

// The most characters of the input's name in the status line; a longer one keeps its end.
constexpr std::size_t kStatusNameWidth = 32;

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
      MessageLine(name, std::to_string(objects) + (objects == 1 ? " object" : " objects"));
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
  // A file lost to letter case or to a shared name was written and then replaced by
  // another object's: it is counted among the failed ones, taken from the files changed
  // first, as the write that replaced it found another line in the file.
  const int lost = result.files_lost + result.files_shared;
  int changed = result.files_changed;
  int created = result.sets_written - result.files_changed - result.files_unchanged;
  const int lost_from_changed = std::min(changed, lost);
  changed -= lost_from_changed;
  created -= lost - lost_from_changed;
  const int failed = result.files_failed + result.sets_failed + lost;
  const int sets = result.sets_written + result.sets_skipped + result.files_failed +
                   result.sets_failed;
  std::string counts;
  if (result.choosing) {
    // Every set met, then the chosen ones that the counts after it divide up.
    counts.append(std::to_string(result.sets_met));
    counts.append(result.sets_met == 1 ? " set, " : " sets, ");
    counts.append(std::to_string(sets)).append(" chosen: ");
  } else {
    counts.append(std::to_string(sets)).append(sets == 1 ? " set: " : " sets: ");
  }
  // A dry run tells what a run would have done.
  if (result.dry_run) counts.append("would be ");
  counts.append(std::to_string(created)).append(" new, ");
  counts.append(std::to_string(changed)).append(" changed, ");
  counts.append(std::to_string(result.files_unchanged)).append(" unchanged, ");
  counts.append(std::to_string(result.sets_skipped)).append(" skipped, ");
  counts.append(std::to_string(failed)).append(" failed");
  if (result.pruning) {
    counts.append(", ").append(std::to_string(result.files_pruned));
    counts.append(result.dry_run ? " to prune" : " pruned");
  }
  if (result.files_moved > 0) {
    counts.append(", ").append(std::to_string(result.files_moved));
    counts.append(result.dry_run ? " to move naming" : " moved naming");
  }
  char digits[32];
  const auto end =
      std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2).ptr;
  counts.append(" in ").append(digits, end).append(" s");
  return MessageLine(InputName(input), counts);
}

}  // namespace kelvane
