/*
 * Readies the process for failures and stop signals, then passes the arguments to RunProgram,
 * whose result is the exit status.
 */
#include <string>
#include <string_view>
#include <vector>

#include "driver/command_line.h"
#include "driver/out_of_memory.h"
#include "driver/program.h"
#include "platform/process.h"
#include "text/console.h"

int main(int argc, char** argv) {
  // Comes first so that a failed allocation in any later step here meets the handler.
  kelvane::PrepareForOutOfMemory();
  kelvane::platform::OpenClosedStandardStreams();
  kelvane::platform::CatchStopSignals();
  kelvane::Console console(0, 1, 2);
  const std::vector<std::string> spellings = kelvane::OptionsWithValue();
  // These views point into spellings, which must outlive them unchanged.
  const std::vector<std::string_view> with_value(spellings.begin(), spellings.end());
  return kelvane::RunProgram(kelvane::platform::Arguments(argc, argv, with_value), console);
}
