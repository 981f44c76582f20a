#pragma once
// What the fuzz targets share: a private scratch directory for the files a conversion
// writes, input files written into it, a console fed with scripted answers, and the run
// of a conversion to one of its orderly ends.
//
// A broken fuzzing environment (a directory that cannot be made, a file that cannot be
// written) aborts with a message: that is no finding in the converter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "readers/reader_run.h"
#include "text/console.h"
#include "text/run_end.h"

namespace kelvane::fuzz {

// Aborts the process with message on standard error: a property of the converter that
// must hold did not, and libFuzzer keeps the input that showed it.
[[noreturn]] void Finding(std::string_view message);

// The absolute path of the scratch directory: a fresh directory under $TMPDIR (or /tmp),
// made at the first call of the process. It and everything in it are removed when the
// process exits normally. The working directory is never changed.
const std::string& ScratchDirectory();

// Creates or truncates the file name in the scratch directory and writes bytes into it.
// Returns: the file's path.
std::string WriteInputFile(const char* name, std::string_view bytes);

// A console whose answers are a given text and whose output and errors are discarded.
// The descriptors are opened once per process and reused by every run.
class ScriptedConsole {
 public:
  // answers: the bytes that console input delivers, then its end.
  explicit ScriptedConsole(std::string_view answers);
  Console& console() { return *console_; }

 private:
  std::unique_ptr<Console> console_;
};

// What a reader is handed: console, and the scratch directory as the output directory,
// opened (and locked) for console; valid until the next call.
ReaderContext ScratchContext(Console& console);

// Runs convert(console) on an input holding bytes and returns when the run ended in one of
// its orderly ways: the reader returned, or it ended its input or the whole run
// (ConversionEnd). An input that is not converted at all is a finding, unless its first
// bytes are of a kind that no reader reads (a ZIP archive, UTF-16): a written input always
// opens.
template <typename Convert>
void RunToOrderlyEnd(Console& console, std::string_view bytes, Convert&& convert);

// Whether an input whose bytes begin with first_bytes is one that no reader reads
// (IsZipArchive, IsUtf16), behind a UTF-8 byte-order mark too, which the text file passes
// over.
bool NoReaderReads(std::string_view first_bytes);

// Every entry of the scratch directory other than keep and the run's lock file must be a
// regular file holding one complete ELM line (CheckElmLine); each is removed after the
// check, so the directory never fills up. A file that fails is a finding naming it.
void CheckAndRemoveElmFiles(std::string_view keep);

template <typename Convert>
void RunToOrderlyEnd(Console& console, std::string_view bytes, Convert&& convert) {
  try {
    convert(console);
  } catch (const ConversionEnd& end) {
    if (end.reach == EndReach::kInputNotConverted && !NoReaderReads(bytes))
      Finding("the input was not converted: " + std::string(end.report()));
  }
}

}  // namespace kelvane::fuzz
