#include "driver/own_window.h"

#include "platform/process.h"
#include "text/console.h"
#include "text/run_end.h"
#include "text/short_string.h"

namespace kelvane {

void HoldWindowUntilEnter(Console& console, const std::optional<std::string>& output) {
  // The folder the user meant is the one Explorer started the program in, which a window
  // of its own does not show.
  if (output) console.WriteLine(" The ELM files are in " + platform::FullPath(*output));
  console.Write(" Press Enter to close this window. ");
  try {
    ShortString<Console::kMaxAnswer> line;
    console.ReadAnswer(line);
  } catch (const ConversionEnd&) {
    // The input has ended: no Enter can come, and the run's outcome is said already.
  }
}

}  // namespace kelvane
