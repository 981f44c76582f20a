#pragma once
// What the program entry hands every reader.

namespace kelvane {

class CaseLedger;
class Console;
namespace platform {
class OutputDirectory;
}

struct ReaderContext {
  Console& console;                    // progress, questions and messages
  platform::OutputDirectory& output;   // where the ELM files go, locked for the run
  CaseLedger* case_ledger = nullptr;   // the run's file names, when the directory ignores
                                       // letter case; null when it respects it
};

}  // namespace kelvane
