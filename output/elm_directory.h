#pragma once
// The output directory of one run as Kelvane uses it: opened and locked with its one
// message, every ELM line written into it by name, the names of the run kept where letter
// case or --prune needs them, the prune after the input, and --sync's flushes at the end.
// What may be touched there is decided in output/own_files.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elements/ephem_calc.h"
#include "output/elm_read_ahead.h"
#include "output/staged_group.h"
#include "platform/output_directory.h"

namespace kelvane {

class CaseLedger;
class Console;
class DirectoryListing;
class WrittenNames;
struct PruneOutcome;

struct ElmDirectoryOptions {
  std::string path;       // the directory as typed (-o); empty for the current one
  bool sync = false;      // --sync: every file durable before its name exists or changes
  bool prune = false;     // --prune: the names written are kept, the directory listed
  // --dry-run: nothing is created, changed or removed in the directory (no lock file, no
  // letter-case probe, no staging clean-up); each ELM line is compared with its file as
  // a write would compare it, and a prune names its files and removes none.
  bool dry_run = false;
  bool verbose = false;   // -v: a prune names each file it removes
  // --max-prune: the most files of objects not in the input a prune may remove; none: 5 %
  // of the objects the run met.
  std::optional<std::uint64_t> max_prune;
  bool unpacked_names = false;  // --names unpacked: the run's names of database files
  bool chosen = false;  // --where: a prune counts the objects chosen (PruneRules::chosen)
  // How names that differ in letter case only fare in the directory; none: the directory
  // is asked (platform::OutputDirectory::LetterCaseOfNames).
  std::optional<platform::LetterCase> letter_case;
  // Whether the files of coming sets are read ahead (ReadsAhead); none: once the reads of
  // the run wait for the disk. true reads ahead from the first set, as a test asks for.
  std::optional<bool> read_ahead;
};

class ElmDirectory final : public ElmDestination {
 public:
  // Opens and locks the directory of options.path: two runs writing into one directory
  // would tear each other's files.
  // Returns: the directory; null after the one message on standard error: "kelvane:
  //   <dir>: nothing written: another run of Kelvane (process <id> on host <name>) is
  //   writing into it" (without the parenthesis when the holder is not known),
  //   "kelvane: <dir>: nothing written: its lock file .kelvane-lock can not be taken:
  //   <reason>", or "kelvane: <dir>: can not open the output directory: <reason>"; <dir>
  //   is the path as typed, "." for the current directory.
  // Notes: 1. Where the directory ignores letter case, or may, every file name of the run
  //           is kept, so that no object is lost to another silently (Replaced).
  //        2. With options.prune the directory is listed from here on, on a thread of its
  //           own (DirectoryListing), while the run converts.
  static std::unique_ptr<ElmDirectory> Open(const ElmDirectoryOptions& options,
                                            Console& console);
  ~ElmDirectory();
  ElmDirectory(const ElmDirectory&) = delete;
  ElmDirectory& operator=(const ElmDirectory&) = delete;

  // The directory as typed (-o), by which messages name its files; empty for the current.
  std::string_view path() const { return options_.path; }
  // Whether the run changes nothing here (--dry-run): WriteElmFile tells what a write
  // would come to.
  bool dry_run() const { return options_.dry_run; }

  // Before the first ELM file of an input: input, the identity of the open input file
  // (null when there is none), is never written over; a staging file that a killed run
  // left behind is removed (once an input, it costs one system call).
  void BeginInput(const platform::FileId* input);

  // Whether the ELM files of coming sets are to be read ahead of their conversion
  // (ElmReadAhead) now: where the system's reads in flight were measured to pay, once the
  // reads of this run wait for the disk. Until then each write reads its old file itself,
  // which costs less where the files are in memory.
  bool ReadsAhead() const {
    if (options_.read_ahead) return *options_.read_ahead;
    return platform::OutputDirectory::ConcurrentCallsPay() && read_ahead_.FromDisk();
  }
  // Asks for the file name of a coming set to be read, in input order ("" for a set that
  // writes no file); a window of kFilesAhead names at most (ElmReadAhead::Ask).
  void ReadAhead(std::string_view name);
  // Passes the oldest set asked for: the next one is being converted.
  void NextSet();

  // Makes the file name hold exactly line (output/elm_file.h, WriteElmFile), deciding an
  // unchanged file by what was read ahead of it.
  // Notes: 1. With --sync, new and changed lines are staged in a group (StagedGroup) that
  //           is completed (flushed, then renamed into place) when it is full, before a
  //           name it holds is written again, at EndInput and at Finish, and, however the
  //           run ends, when the directory is closed. Files of a group that could not be
  //           put in place are kept for LateFailures.
  WriteResult WriteElmFile(std::string_view name, std::string_view line) override;

  // The files written earlier and counted as written that could not be put in place
  // when their group was completed, in the order written; emptied by the call.
  std::vector<StagedFailure> LateFailures();

  // After an input, converted whole or not: completes the writes held back (--sync), so
  // that the input's summary counts what is on the disk (LateFailures).
  void EndInput();
  // The run's console, which also takes the line of an empty file name.
  Console& console() override { return console_; }

  // With --prune, keeps the file name of a set the run met, and whether its file was
  // written, so that no file of an object still in the input is pruned; nothing without it.
  void KeepName(std::string_view name, bool written);

  // After name has been written: the name of an earlier file of the run that name's file
  // has replaced, as the two differ in letter case only and the directory ignores letter
  // case (A0001, then a0001). Told by what the earlier name holds, read back: the line
  // just written for name. Identities are not compared, as some file systems give each
  // name its own (exfat-fuse). With --dry-run, which writes nothing to read back, every
  // earlier name met in the other case where the directory is known to ignore letter case.
  // None otherwise, and always where letter case counts.
  std::optional<std::string> Replaced(std::string_view name);

  // With --prune, after an orbit database read whole: removes the ELM files of objects
  // that the run left out, and those of objects it wrote under their other name
  // (output/prune.h, Prune). Once a run.
  PruneOutcome Prune();

  // At the end of the run: with --sync, completes the last group (LateFailures), then
  // flushes the directory and its files to the disk.
  // Returns: false after "kelvane: <dir>: can not flush the ELM files to the disk:
  //   <reason>" on standard error; true otherwise.
  bool Finish();

 private:
  ElmDirectory(const ElmDirectoryOptions& options, Console& console,
               std::unique_ptr<platform::OutputDirectory> output);

  ElmDirectoryOptions options_;
  Console& console_;
  std::unique_ptr<platform::OutputDirectory> output_;
  const platform::FileId* input_ = nullptr;
  std::unique_ptr<CaseLedger> case_ledger_;  // null where letter case counts
  bool case_unsure_ = false;  // with the ledger: whether letter case counts is not known
  std::string last_line_;     // with the ledger: the line last written, for Replaced
  // Whether the file name holds exactly line, read back.
  bool HoldsLine(std::string_view name, std::string_view line);
  std::unique_ptr<WrittenNames> written_names_;  // with --prune
  std::unique_ptr<DirectoryListing> listing_;    // with --prune
  ElmReadAhead read_ahead_;
  std::unique_ptr<StagedGroup> group_;  // with --sync
  std::vector<StagedFailure> late_failures_;
  int untimed_ = 0;  // writes since the last one timed
  // Completes the group, keeping its failures for LateFailures.
  void CompleteGroup();
};

}  // namespace kelvane
