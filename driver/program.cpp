#include "driver/program.h"

#include <optional>
#include <string>
#include <string_view>

#include "driver/help.h"
#include "driver/path_split.h"
#include "elements/elm_file.h"
#include "readers/case_ledger.h"
#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_result.h"
#include "text/console.h"
#include "text/input_error.h"
#include "text/platform.h"
#include "text/program_end.h"

namespace kelvane {

namespace {

bool IsHelpSwitch(std::string_view arg) { return arg == "/?" || arg == "-?" || arg == "/help"; }

ReaderResult Convert(std::string_view InFile, const ReaderContext& context) {
  switch (ChooseReader(InFile)) {
    case Reader::kOrbitDatabase:
      return ReadMPCOrb(InFile, context);
    case Reader::kCometFile:
      return ReadCometEls(InFile, context);
    case Reader::kElementBlocks:
      break;
  }
  return ReadElems(InFile, context);
}

// Converts InFile into the current directory, which the run locks first: two runs
// writing into one directory would tear each other's files.
int ConvertHere(std::string_view InFile, Console& console) {
  platform::OutputDirectory::Opened output = platform::OutputDirectory::Open("");
  if (!output.directory) {
    console.Warn(output.locked_by_other
                     ? " Can not write ELM files into this directory: another run of Kelvane"
                       " is writing into it; nothing written"
                     : " Can not open the output directory: " + output.reason);
    return kExitFailure;
  }
  RemoveStagingFile(*output.directory);
  std::optional<CaseLedger> ledger;
  if (output.directory->IgnoresLetterCase()) ledger.emplace();
  const ReaderContext context{console, *output.directory, ledger ? &*ledger : nullptr};
  return Convert(InFile, context).failed() ? kExitFailure : kExitOk;
}

}  // namespace

int RunProgram(int argc, const char* const* argv, Console& console) {
  int status = kExitOk;
  try {
    try {
      try {
        console.WriteLine();
        console.WriteLine();
        if (argc < 2 || IsHelpSwitch(argv[1])) {
          PrintHelpMsg(console);
        } else {
          status = ConvertHere(argv[1], console);
        }
      } catch (const InputError& failure) {
        console.Warn(failure.what());
        status = kExitFailure;
      } catch (const RunStopped&) {
        console.ActOnStop();
      }
      console.Flush();
      console.ActOnStop();  // a request that came during the last write
    } catch (const ProgramEnd& end) {
      status = end.status;
      if (end.by_termination_signal) {
        console.Flush();
        platform::EndByTerminationSignal();
      }
      console.Flush();
    }
  } catch (const ProgramEnd& flush_failed) {
    if (status == kExitOk) status = flush_failed.status;
  }
  return status;
}

}  // namespace kelvane
