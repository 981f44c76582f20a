#pragma once
// What the program entry hands every reader.

namespace kelvane {

class CaseLedger;
class Console;
class Selection;
struct ReaderResult;
namespace platform {
class OutputDirectory;
}

struct ReaderContext {
  Console& console;                    // progress, questions and messages
  platform::OutputDirectory& output;   // where the ELM files go, locked for the run
  CaseLedger* case_ledger = nullptr;   // the run's file names, when the directory ignores
                                       // letter case; null when it respects it
  Selection* selection = nullptr;      // the objects to convert; null: every one
  bool quiet = false;                  // no progress lines on standard output
  // The block reader was chosen by the input's name, not asked for: it first looks
  // whether the input has the lines of another reader's format.
  bool chosen_by_name = false;
  // Where the run's tally is kept as it grows, so that the caller has it also when the
  // run ends by an exception; null: only the reader's return value tells it.
  ReaderResult* tally = nullptr;
};

}  // namespace kelvane
