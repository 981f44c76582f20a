#pragma once
// One reader run: what the program entry hands every reader, the tally it keeps, and
// what every reader tells the user about its input and the element sets it meets (the
// input opened, the selection asked, the progress and status lines, the warning for a
// set that is skipped, the ELM file written with its failure reported, the reports that
// end the run), with the run of a one-line file.
//
// A run that cannot go on throws ConversionEnd (text/run_end.h) from where it fails; the
// tally, the caller's own, keeps what was counted up to there.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "readers/orbit_line_window.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

class Console;
class ElmDirectory;
struct ObjectOfFile;
class Selection;
class SharedNames;
struct ObjectIds;
struct OrbitType;
namespace where {
class Expression;
}

struct ReaderContext {
  Console& console;                    // progress, questions and messages
  ElmDirectory& directory;             // where the ELM files go, locked for the run
  Selection* selection = nullptr;      // the objects to convert by name (--only); null: every one
  // The objects to convert by what they are (--where); null: every one.
  const where::Expression* where = nullptr;
  bool quiet = false;                  // no progress lines on standard output
  // Each ELM file written is named on standard error (-v): "kelvane: <file>: new" or
  // "changed"; an unchanged one is not.
  bool verbose = false;
  // The database reader names each file by the object's unpacked designation (--names
  // unpacked) rather than the packed one.
  bool unpacked_names = false;
  // The input could not be read when it was looked up before the run, and standard error
  // has said so: an open that fails says it on standard output only.
  bool input_refusal_said = false;
};

// What one reader run came to, counted as it goes into the caller's tally.
struct ReaderTally {
  int sets_met = 0;         // element sets met in the input, chosen or passed over
  bool choosing = false;    // --only or --where asked: the summary tells the sets chosen
  int sets_written = 0;     // element sets whose ELM line was written (to a file or the console)
  int files_changed = 0;    // of them: ELM files that held another line, now this one
  int files_unchanged = 0;  // of them: ELM files that held the line already, left untouched
  int sets_skipped = 0;  // element sets without a usable orbit: no ELM line
  int files_failed = 0;  // ELM files that could not be created or written
  int sets_failed = 0;   // element sets that could not be decoded (the run ends at one)
  bool pruning = false;  // --prune asked: the summary tells files_pruned
  int files_pruned = 0;  // ELM files of objects no longer in the input, removed
  bool dry_run = false;  // --dry-run: the counts are of what a run would do; nothing done
  int files_moved = 0;   // of --prune: files of objects written under their other name now,
                         // removed (with --dry-run, counted)
  int files_lost = 0;    // ELM files replaced by another object's, whose name differs in
                         // letter case only, in a directory that ignores letter case
  // The first losses, for the one line that tells them: the name lost, the name that
  // holds its file now.
  std::vector<std::pair<std::string, std::string>> first_losses;
  int files_shared = 0;  // ELM files of the input replaced by another object's of the
                         // same name (SharedNames)
  // The first of them, for the one line that tells them: the file and the object lost
  // ("P2032YT4.ELM of P/2032 YT4130"), the object that holds the file now.
  std::vector<std::pair<std::string, std::string>> first_shared;
  // The reader met no element set at all in the input read to its end (an empty file, a
  // web page saved under the input's name): told on standard error (ReaderRun::Finish).
  bool nothing_found = false;
  // Of a one-line file read to its end (ReadOrbitLines): its last line that is not empty,
  // and whether a line end followed it. A download cut short mostly ends inside a line.
  std::string last_line;
  bool last_line_ended = false;

  // True when an element set met was not written, or none was met: the exit status is
  // then 1.
  bool failed() const {
    return sets_skipped > 0 || files_failed > 0 || sets_failed > 0 || files_lost > 0 ||
           files_shared > 0 || nothing_found;
  }
};

// The one line that tells an input's losses to letter case, on standard error before its
// summary: "kelvane: <input>: lost <n> objects, as the directory ignores letter case:
// A0001 replaced by a0001, A0002 by a0002, A0003 by a0003 and <m> more; --names unpacked
// keeps every object" ("1 object" for one; at most the first three pairs named).
// Given: tally, with files_lost above 0.
std::string LetterCaseLosses(std::string_view input, const ReaderTally& tally);

// The one line that tells an input's objects lost to a shared file name, on standard
// error before its summary, in the same form: "kelvane: <input>: lost <n> object to a
// shared file name: P2032YT4.ELM of P/2032 YT4130 replaced by P/2032 YT4131" ("<n>
// objects to shared file names" for more; at most the first three named), then, with
// pointer, "; --names unpacked keeps every object".
// Given: tally, with files_shared above 0.
std::string SharedNameLosses(std::string_view input, const ReaderTally& tally, bool pointer);

// The rules by which OpenInput refuses an input by its first bytes (note 2), as the text
// file gives them (after a UTF-8 byte-order mark): a ZIP archive, and a text in UTF-16,
// with its byte-order mark or without.
bool IsZipArchive(std::string_view first_bytes);
bool IsUtf16(std::string_view first_bytes);

// Opens InFile (the name "-": standard input) into file as the input of a run with
// context, and looks at its first bytes: an input that no reader reads is refused before
// anything is converted from it.
// Notes: 1. One that cannot be opened is told on standard output, "Can not open input
//           file <InFile>" and an empty line, and on standard error, "kelvane: <InFile>:
//           can not open: <reason>" (unless its lookup has told it already).
//        2. A ZIP archive (its first bytes "PK\x03\x04", or "PK\x05\x06" for an empty
//           one) is told on standard error, "kelvane: <InFile>: a ZIP archive; unzip it
//           first, or read MPCORB.DAT.gz"; a text in UTF-16 (a byte-order mark FF FE or
//           FE FF at its start, or none: IsUnmarkedUtf16), "kelvane: <InFile>: the text
//           is in UTF-16; save it as UTF-8 or ASCII". Standard output gets nothing for
//           them. A text with a few stray NUL bytes is read as any other.
//        3. Each of these ends the input unconverted (ConversionEnd, kInputNotConverted).
void OpenInput(TextFile& file, std::string_view InFile, const ReaderContext& context);

// After an input, converted whole or not: completes the writes that the directory holds
// back (--sync, ElmDirectory::EndInput) and counts and reports those that could not be
// put in place as ReaderRun::Write does, so that the input's summary counts what is on
// the disk. Throws ConversionEnd (kRunEnds) when the failure is the whole directory's.
void EndWrites(const ReaderContext& context, ReaderTally& tally);

class ReaderRun {
 public:
  // A run that counts into tally, which must outlive it.
  ReaderRun(const ReaderContext& context, ReaderTally& tally);

  Console& console() { return console_; }
  // Whether the database's files are named by the unpacked designation (--names unpacked).
  bool unpacked_names() const { return unpacked_names_; }

  // Takes file, opened by OpenInput and not read from yet, as the run's input: no ELM
  // file may overwrite it (ElmDirectory::BeginInput), the status line tells how much of it is read, and its first
  // bytes are kept for Finish.
  void Take(TextFile& file);

  // At the end of the input, read to its end: when the reader met no element set at all
  // (Selected was never asked), tells it on standard error, "kelvane: <input>: no element
  // sets found; it begins "<first 16 bytes>"" (each byte 0-31, 127-255, '"' and '\'
  // written \xHH) or "...; it is empty", and counts it (ReaderTally::nothing_found).
  void Finish();

  // The decoding-error report: on standard output two empty lines, "Error while decoding
  // <Element> for <Name>", one empty line; on standard error "kelvane: <input>: line
  // <line>: error while decoding <Element> for <Name>: <reason>" (without "line <line>: "
  // when line is 0, without ": <reason>" when reason is empty). The set counts as failed,
  // and the run ends (ConversionEnd, kRunEnds, the exit status 1). ELM files already
  // written stay.
  // Given: line, the 1-based number of the input line that does not decode, 0 for none;
  //        reason, what that line should have held ("expected "q q.qqqqqq (2000.0)"").
  [[noreturn]] void DecodingError(std::string_view Name, std::string_view Element,
                                  std::uint64_t line = 0, std::string_view reason = {});

  // The expression of --where, which the reader runs over the fields of every element set
  // it meets; null without one.
  const where::Expression* where() const { return where_; }

  // Whether the element set of ids is to be converted: named by --only, when it is given,
  // and chosen (chosen: by --where, as the reader found). Every reader asks it for every
  // element set it meets, converted or not.
  // Note: a name of --only that names the set counts as matched, also when --where has
  //       passed the set over; with -v that is told, "kelvane: <input>: <designation and
  //       name> passed over by --where".
  bool Selected(const ObjectIds& ids, bool chosen = true);

  // Called for every line or block read: redraws the status line, when the console
  // shows one, at most every tenth of a second.
  void Tick();

  // The progress line " Reading data for <Name>... "; none when quiet.
  void Reading(std::string_view Name);
  // The block reader's line " Creating <FileName>..."; none when quiet.
  void Creating(std::string_view FileName);

  // With --prune, keeps the file name of a set met, and whether its file was written, so
  // that no file of an object still in the input is pruned: Write keeps the names it is
  // given, written or failed; a reader keeps that of a set it skips (written false).
  void KeepName(std::string_view name, bool written);

  // Warns on standard error that a set is not written, and counts it: "kelvane: <input>:
  // no ELM line for <designation>: <why>". unnamed stands for an empty designation ("the
  // line without designation").
  void Skipped(std::string_view designation, std::string_view unnamed, std::string_view why);

  // Whether the ELM files of the coming sets may be read ahead of their conversion: where
  // every set is written (neither --only nor --where), from a regular file (Take).
  bool MayReadAhead() const;
  // Whether they are to be read ahead now (ElmDirectory::ReadsAhead).
  bool ReadsAhead() const;
  // Asks for the ELM file FileName of a coming set to be read ("" for a set that writes
  // none), in input order (ElmDirectory::ReadAhead).
  void ReadAhead(std::string_view FileName);
  // After each set asked for: the next one is converted now.
  void NextSet();

  // Writes the ELM file FileName of Elements (OrbitType::Write) and counts it. A file that
  // cannot be created or written for a reason of its own is reported, "kelvane: <file>:
  // can not create the ELM file: <reason>" or "kelvane: <file>: can not write the ELM
  // file: <reason>" (<file> is FileName in the directory of -o), and the run goes on.
  // A stop request that has arrived is acted on first (RunStopped), before the file.
  // Verbose, a new or changed file is named, "kelvane: <file>: new" or "changed" (in a
  // dry run, which writes nothing, "would be new" or "would change").
  // Notes: 1. A failure that every later file would meet too (WriteResult::Scope::kDirectory)
  //           ends the run at once (ConversionEnd, kRunEnds), counted among the failed
  //           files: a directory that takes no file, "kelvane: <file>: can not create the
  //           ELM file: <reason>; the directory takes no ELM file, the run stops", and a
  //           file that cannot be written, "kelvane: <file>: can not write the ELM file:
  //           <reason>".
  //        2. With object, a file that another object of the input wrote before is counted
  //           as lost (SharedNames, ReaderTally::files_shared); without it no two objects
  //           of the reader share a name.
  void Write(OrbitType& Elements, std::string_view FileName,
             const ObjectOfFile* object = nullptr);

 private:
  // Counts a loss, keeping the first pairs, when FileName's file has replaced that of an
  // earlier object whose name differs in letter case only (ElmDirectory::Replaced).
  void NoteName(std::string_view FileName);
  // Counts a loss, keeping the first pairs, when FileName's file held another object of
  // the input (SharedNames).
  void NoteObject(std::string_view FileName, const ObjectOfFile& object);
  using Clock = std::chrono::steady_clock;

  // Counts a failed file; returns its report, "kelvane: <file>: can not <what> the ELM
  // file: <reason>".
  std::string FileFailed(std::string_view what, std::string_view FileName,
                         std::string_view reason);

  Console& console_;
  ElmDirectory& directory_;
  Selection* selection_;
  const where::Expression* where_;
  bool quiet_;
  bool verbose_;
  bool unpacked_names_;
  ReaderTally& tally_;
  const TextFile* file_ = nullptr;
  std::string input_name_;  // as typed
  std::string first_bytes_;  // the input's first bytes, for Finish
  std::unique_ptr<SharedNames> shared_names_;  // made at the first object told
  bool set_met_ = false;     // Selected was asked
  Clock::time_point start_;
  Clock::time_point last_status_;
};

// The run of a one-line file, where every orbit stands on a line of its own (the orbit
// database, the comet file): reads file (opened by OpenInput, plain or gzip-compressed)
// line by line by the database line rule and hands every line of at least
// shortest_orbit_line characters to a LineConverter of the run, in order; shorter lines
// (headings, separators, empty lines) are passed over without a message. Counts into
// tally; an input without an orbit line is told (ReaderRun::Finish).
//
// Given: LineConverter(ReaderRun&), with void Convert(const LineText& Line), which asks
//        ReaderRun::Selected for every line, and FileNameOf(const LineText& Line), the
//        name of the ELM file that Convert writes for Line when it writes one.
// Notes: 1. A read failure ends the input (ConversionEnd, kInputFailed).
//        2. The last line that is not empty, and whether a line end followed it, go into
//           tally (ReaderTally::last_line), for --prune to tell a whole input from a cut one.
//        3. Once the run reads ahead (ReaderRun::ReadsAhead), the rest of the orbit lines
//           are read a window ahead of their conversion (OrbitLineWindow), and the ELM file
//           of each is read as its line is (ReaderRun::ReadAhead).
template <typename LineConverter>
void ReadOrbitLines(TextFile& file, std::size_t shortest_orbit_line, const ReaderContext& context,
                    ReaderTally& tally) {
  ReaderRun run(context, tally);
  LineConverter converter(run);
  run.Take(file);
  // Two lines in turn, so that the last one that is not empty is kept without a copy.
  LineText lines[2];
  std::size_t next = 0;
  const LineText* last = nullptr;
  bool last_ended = false;
  const bool may_read_ahead = run.MayReadAhead();
  while (!file.AtEndOfText()) {
    if (may_read_ahead && run.ReadsAhead()) {
      // The reads wait for the disk: the rest of the input goes through the window.
      OrbitLineWindow window(file, shortest_orbit_line);
      const auto ahead = [&](const LineText& line) { run.ReadAhead(converter.FileNameOf(line)); };
      while (const LineText* Line = window.Next(ahead)) {
        run.Tick();
        converter.Convert(*Line);
        run.NextSet();
      }
      if (!window.last_line().empty()) {
        tally.last_line.assign(window.last_line());
        tally.last_line_ended = window.last_line_ended();
      } else {
        if (last != nullptr) tally.last_line.assign(last->view());
        tally.last_line_ended = last_ended;
      }
      run.Finish();
      return;
    }
    LineText& Line = lines[next];
    const bool ended = file.ReadRecordLine(Line);
    run.Tick();
    if (!Line.empty()) {
      last = &Line;
      last_ended = ended;
      next ^= 1;
    }
    if (Line.size() >= shortest_orbit_line) converter.Convert(Line);
  }
  if (last != nullptr) tally.last_line.assign(last->view());
  tally.last_line_ended = last_ended;
  run.Finish();
}

}  // namespace kelvane
