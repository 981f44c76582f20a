#pragma once
// The two ways a conversion ends before its input does, thrown where the failure or the
// request is met (the console, a file being read, a reader) and caught by the program
// entry, which reports them and alone turns them into an exit status. Tests and fuzz
// targets catch them themselves and so keep running.

#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvane {

// How far the end of a conversion reaches.
enum class EndReach {
  // Nothing of this input is converted (it cannot be opened, it is a ZIP archive or a
  // text in UTF-16): no summary line; the next input goes on.
  kInputNotConverted,
  // This input failed while read (a read failure, a damaged archive): its summary line,
  // then the next input.
  kInputFailed,
  // The whole run ends here, after the summary line of the input being converted; no
  // later input is read.
  kRunEnds,
};

// A failure that ends the conversion of this input, or the whole run.
// Notes: 1. report() (also what()) is the message for standard error, which the catcher
//           writes (Console::Warn) before anything else; it is empty when the
//           conversion's own output on standard output has said it all ("Can not open
//           input file ...", "Error while decoding ...").
//        2. Everything written before it stays: the ELM files and the console output.
class ConversionEnd : public std::runtime_error {
 public:
  ConversionEnd(EndReach reach, const std::string& report)
      : std::runtime_error(report), reach(reach) {}

  std::string_view report() const { return what(); }

  EndReach reach;
};

// Standard output is a pipe whose reader has gone (`kelvane ... | head`, a pager quit):
// the run ends at once and quietly, as every tool of a pipeline does. The catcher ends the
// process (platform::EndByClosedPipe); nothing more is written.
struct StandardOutputClosed {};

// A stop request (a keyboard break, a termination request) has arrived and not been
// taken: the run ends at once, without a summary line. The catcher writes the run's last
// words and takes the request (Console::EndAtStop).
struct RunStopped {};

}  // namespace kelvane
