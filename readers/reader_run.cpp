#include "readers/reader_run.h"

#include <optional>
#include <string>

#include "elements/ephem_calc.h"
#include "output/elm_directory.h"
#include "readers/run_reports.h"
#include "readers/selection.h"
#include "readers/shared_names.h"
#include "text/ascii.h"
#include "text/console.h"
#include "text/message_line.h"
#include "text/routines.h"
#include "text/run_end.h"
#include "text/short_string.h"
#include "text/text_file.h"
#include "text/utf16_source.h"

namespace kelvane {

namespace {

// The name of standard input as an input.
constexpr std::string_view kStandardInput = "-";

// How often the status line is drawn at most.
constexpr std::chrono::milliseconds kStatusInterval(100);

// How many losses to letter case the end-of-input line names.
constexpr std::size_t kLossesNamed = 3;

// How many of an input's first bytes the line for an input without element sets quotes.
constexpr std::size_t kBytesQuoted = 16;

// The first bytes of the archives that no reader reads: a ZIP archive's first local file
// header, and the end record that an empty archive holds alone.
constexpr std::string_view kZipEntry = "PK\x03\x04";
constexpr std::string_view kEmptyZip = "PK\x05\x06";

// bytes between quotes, each control byte (0-31, 127), each byte above 127 and the quote
// and backslash written \xHH, so that the line shows what the input holds and stays one
// line of plain text.
std::string Quoted(std::string_view bytes) {
  std::string quoted("\"");
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte >= 127 || c == '"' || c == '\\') {
      AppendHexEscape(quoted, c);
    } else {
      quoted.push_back(c);
    }
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace

namespace {

// Counts a failed file; returns its report, "kelvane: <file>: can not <what> the ELM file:
// <reason>".
std::string FailedFile(const ElmDirectory& directory, ReaderTally& tally, std::string_view what,
                       std::string_view FileName, std::string_view reason) {
  ++tally.files_failed;
  std::string failed("can not ");
  return MessageLine(FileInDirectory(directory.path(), FileName),
                     failed.append(what).append(" the ELM file"), reason);
}

// The files counted as written whose group could not put them in place: counted as failed
// instead, each reported, one report for a failure of the whole directory, which ends the
// run.
void CountLateFailures(ElmDirectory& directory, Console& console, ReaderTally& tally) {
  std::optional<std::string> end;
  for (const StagedFailure& failed : directory.LateFailures()) {
    --tally.sets_written;
    if (failed.counted == WriteResult::Status::kChanged) --tally.files_changed;
    std::string report = FailedFile(directory, tally, "write", failed.name, failed.result.reason);
    if (failed.result.scope == WriteResult::Scope::kDirectory) {
      if (!end) end = std::move(report);
      continue;
    }
    console.Warn(report);
  }
  if (end) throw ConversionEnd(EndReach::kRunEnds, *end);
}

// "kelvane: <input>: lost <n> objects<how>: <lost> replaced by <holder>, <lost> by
// <holder>, ... and <m> more", with pointer "; --names unpacked keeps every object".
std::string LossLine(std::string_view input, int lost_count,
                     const std::vector<std::pair<std::string, std::string>>& first,
                     std::string_view how, bool pointer) {
  std::string line("lost ");
  line.append(std::to_string(lost_count));
  line.append(lost_count == 1 ? " object" : " objects");
  line.append(how).append(": ");
  for (std::size_t k = 0; k < first.size(); ++k) {
    const auto& [lost, holder] = first[k];
    line.append(k == 0 ? "" : ", ").append(lost).append(k == 0 ? " replaced by " : " by ");
    line.append(holder);
  }
  const int more = lost_count - static_cast<int>(first.size());
  if (more > 0) line.append(" and ").append(std::to_string(more)).append(" more");
  if (pointer) line.append("; --names unpacked keeps every object");
  return MessageLine(InputName(input), line);
}

// Counts one loss, keeping the first pairs for the line that tells them.
void CountLoss(int& count, std::vector<std::pair<std::string, std::string>>& first,
               std::string lost, std::string holder) {
  if (first.size() < kLossesNamed) first.emplace_back(std::move(lost), std::move(holder));
  ++count;
}

}  // namespace

void EndWrites(const ReaderContext& context, ReaderTally& tally) {
  context.directory.EndInput();
  CountLateFailures(context.directory, context.console, tally);
}

std::string LetterCaseLosses(std::string_view input, const ReaderTally& tally) {
  return LossLine(input, tally.files_lost, tally.first_losses,
                  ", as the directory ignores letter case", true);
}

std::string SharedNameLosses(std::string_view input, const ReaderTally& tally, bool pointer) {
  return LossLine(input, tally.files_shared, tally.first_shared,
                  tally.files_shared == 1 ? " to a shared file name" : " to shared file names",
                  pointer);
}

ReaderRun::ReaderRun(const ReaderContext& context, ReaderTally& tally)
    : console_(context.console),
      directory_(context.directory),
      selection_(context.selection),
      where_(context.where),
      quiet_(context.quiet),
      verbose_(context.verbose),
      unpacked_names_(context.unpacked_names),
      tally_(tally),
      start_(Clock::now()),
      last_status_(start_) {}

void OpenInput(TextFile& file, std::string_view InFile, const ReaderContext& context) {
  const bool opened = InFile == kStandardInput ? file.OpenStandardInput() : file.Open(InFile);
  if (!opened) {
    // Quiet, the line on standard error tells it alone.
    if (!context.quiet) {
      LineText message("Can not open input file ");
      message.append(InFile);
      context.console.WriteLine(message);
      context.console.WriteLine();
    }
    throw ConversionEnd(EndReach::kInputNotConverted,
                        context.input_refusal_said
                            ? std::string()
                            : MessageLine(InputName(InFile), "can not open", file.open_failure()));
  }
  const std::string_view start = file.Lookahead(kUnmarkedUtf16Bytes);
  if (IsZipArchive(start)) {
    throw ConversionEnd(
        EndReach::kInputNotConverted,
        MessageLine(InputName(InFile), "a ZIP archive; unzip it first, or read MPCORB.DAT.gz"));
  }
  if (IsUtf16(start)) {
    throw ConversionEnd(
        EndReach::kInputNotConverted,
        MessageLine(InputName(InFile), "the text is in UTF-16; save it as UTF-8 or ASCII"));
  }
}

bool IsZipArchive(std::string_view first_bytes) {
  return first_bytes.starts_with(kZipEntry) || first_bytes.starts_with(kEmptyZip);
}

bool IsUtf16(std::string_view first_bytes) {
  return first_bytes.starts_with(kUtf16LittleEndianMark) ||
         first_bytes.starts_with(kUtf16BigEndianMark) || IsUnmarkedUtf16(first_bytes);
}

void ReaderRun::Take(TextFile& file) {
  directory_.BeginInput(file.id());
  file_ = &file;
  input_name_ = file.path();
  first_bytes_ = file.Lookahead(kBytesQuoted).substr(0, kBytesQuoted);
}

void ReaderRun::Finish() {
  if (set_met_) return;
  tally_.nothing_found = true;
  std::string what("no element sets found; ");
  what.append(first_bytes_.empty() ? "it is empty" : "it begins " + Quoted(first_bytes_));
  console_.Warn(MessageLine(InputName(input_name_), what));
}

void ReaderRun::DecodingError(std::string_view Name, std::string_view Element,
                              std::uint64_t line, std::string_view reason) {
  if (!quiet_) {
    console_.WriteLine();
    console_.WriteLine();
    LineText message("Error while decoding ");
    message.append(Element);
    message.append(" for ");
    message.append(Name);
    console_.WriteLine(message);
    console_.WriteLine();
  }
  ++tally_.sets_failed;
  std::string where = InputName(input_name_);
  if (line > 0) where.append(": line ").append(std::to_string(line));
  std::string what("error while decoding ");
  what.append(Element).append(" for ").append(Name);
  throw ConversionEnd(EndReach::kRunEnds, MessageLine(where, what, reason));
}

bool ReaderRun::Selected(const ObjectIds& ids, bool chosen) {
  set_met_ = true;
  ++tally_.sets_met;
  // Asked even for a set that --where passed over, so that its names count as matched.
  const bool named = selection_ == nullptr || selection_->Selects(ids);
  if (named && !chosen && selection_ != nullptr && verbose_) {
    std::string object(WithoutBlanksAtEnds(ids.text.empty() ? ids.packed : ids.text));
    console_.Note(MessageLine(InputName(input_name_), object.append(" passed over by --where")));
  }
  return named && chosen;
}

void ReaderRun::Tick() {
  if (!console_.StatusLineUsed()) return;
  const Clock::time_point now = Clock::now();
  if (now - last_status_ < kStatusInterval) return;
  last_status_ = now;
  // Called only after Open, so the input is there.
  console_.ShowStatus(StatusText(
      input_name_, tally_, file_->FileBytesRead(), file_->FileSize(),
      std::chrono::duration_cast<std::chrono::milliseconds>(now - start_)));
}

void ReaderRun::Reading(std::string_view Name) {
  if (quiet_) return;
  ShortString<64> progress(" Reading data for ");
  progress.append(Name);
  progress.append("... ");
  console_.WriteLine(progress);
}

void ReaderRun::Creating(std::string_view FileName) {
  if (quiet_) return;
  std::string line(" Creating ");
  console_.WriteLine(line.append(FileName).append("..."));
}

void ReaderRun::Skipped(std::string_view designation, std::string_view unnamed,
                        std::string_view why) {
  std::string what("no ELM line for ");
  what.append(designation.empty() ? unnamed : designation);
  console_.Warn(MessageLine(InputName(input_name_), what, why));
  ++tally_.sets_skipped;
}

void ReaderRun::KeepName(std::string_view name, bool written) {
  directory_.KeepName(name, written);
}

void ReaderRun::Write(OrbitType& Elements, std::string_view FileName,
                      const ObjectOfFile* object) {
  // Between any two ELM files, so that a quiet run on a slow file system still stops at
  // once: without console output the request is otherwise seen once per input block.
  console_.ActOnStop();
  const WriteResult written = Elements.Write(FileName, directory_);
  // A file that fails keeps its name too: the object is still in the input, and its
  // earlier file, under either name, is better than none.
  KeepName(FileName, !written.failed());
  switch (written.status) {
    case WriteResult::Status::kCreated:
      if (verbose_ && !FileName.empty()) {
        console_.Note(MessageLine(FileInDirectory(directory_.path(), FileName),
                                  directory_.dry_run() ? "would be new" : "new"));
      }
      break;
    case WriteResult::Status::kChanged:
      ++tally_.files_changed;
      if (verbose_) {
        console_.Note(MessageLine(FileInDirectory(directory_.path(), FileName),
                                  directory_.dry_run() ? "would change" : "changed"));
      }
      break;
    case WriteResult::Status::kUnchanged:
      ++tally_.files_unchanged;
      break;
    case WriteResult::Status::kCannotCreate:
      if (written.scope == WriteResult::Scope::kDirectory) {
        throw ConversionEnd(
            EndReach::kRunEnds,
            FileFailed("create", FileName,
                       written.reason + "; the directory takes no ELM file, the run stops"));
      }
      console_.Warn(FileFailed("create", FileName, written.reason));
      return;
    case WriteResult::Status::kCannotWrite:
      // A file that the system refuses for its own sake (another user's in a sticky
      // directory, one held open by another program) costs that file only.
      if (written.scope == WriteResult::Scope::kDirectory) {
        throw ConversionEnd(EndReach::kRunEnds, FileFailed("write", FileName, written.reason));
      }
      console_.Warn(FileFailed("write", FileName, written.reason));
      return;
  }
  ++tally_.sets_written;
  NoteName(FileName);
  if (object != nullptr && !FileName.empty()) NoteObject(FileName, *object);
  // A group completed by this write may have failed to put earlier files in place.
  CountLateFailures(directory_, console_, tally_);
}

void ReaderRun::NoteObject(std::string_view FileName, const ObjectOfFile& object) {
  if (!shared_names_) shared_names_ = std::make_unique<SharedNames>();
  std::optional<std::string> lost = object.unpacked_name
                                        ? shared_names_->RecordUnpacked(FileName)
                                        : shared_names_->Record(FileName, object);
  if (!lost) return;
  std::string file(FileName);
  CountLoss(tally_.files_shared, tally_.first_shared, file.append(" of ").append(*lost),
            std::string(object.shown));
}

bool ReaderRun::MayReadAhead() const {
  // Only from a regular file: the next lines of a pipe may be long in coming, and those
  // before them are to be converted as they come.
  return selection_ == nullptr && where_ == nullptr && file_ != nullptr &&
         file_->FileSize() > 0;
}

bool ReaderRun::ReadsAhead() const { return directory_.ReadsAhead(); }

void ReaderRun::ReadAhead(std::string_view FileName) { directory_.ReadAhead(FileName); }

void ReaderRun::NextSet() { directory_.NextSet(); }

void ReaderRun::NoteName(std::string_view FileName) {
  std::optional<std::string> lost = directory_.Replaced(FileName);
  if (!lost) return;
  CountLoss(tally_.files_lost, tally_.first_losses, std::move(*lost), std::string(FileName));
}

std::string ReaderRun::FileFailed(std::string_view what, std::string_view FileName,
                                  std::string_view reason) {
  return FailedFile(directory_, tally_, what, FileName, reason);
}

}  // namespace kelvane
