#pragma once
// What the program entry hands every reader.

namespace kelvane {

class Console;
namespace platform {
class OutputDirectory;
}

struct ReaderContext {
  Console& console;                    // progress, questions and messages
  platform::OutputDirectory& output;   // where the ELM files go, locked for the run
};

}  // namespace kelvane
