#pragma once
// What one reader run came to, handed back to the program entry.

namespace kelvane {

struct ReaderResult {
  int sets_written = 0;     // element sets whose ELM line was written (to a file or the console)
  int files_unchanged = 0;  // of them: ELM files that held the line already, left untouched
  int sets_skipped = 0;  // element sets without a usable orbit: no ELM line
  int files_failed = 0;  // ELM files that could not be created or written
  int files_lost = 0;    // ELM files replaced by another object's, whose name differs in
                         // letter case only, in a directory that ignores letter case
  // The run ended at a failure that every later file would meet too: an ELM file that
  // could not be written, a directory that takes no file. No further input is read.
  bool run_ended = false;

  // True when an element set met was not written: the exit status is then 1.
  bool failed() const { return sets_skipped > 0 || files_failed > 0 || files_lost > 0; }
};

}  // namespace kelvane
