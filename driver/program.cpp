#include "driver/program.h"

#include <string_view>

#include "driver/help.h"
#include "driver/path_split.h"
#include "readers/read_cometels.h"
#include "readers/read_elems.h"
#include "readers/read_mpcorb.h"
#include "readers/reader_result.h"
#include "text/console.h"
#include "text/input_error.h"
#include "text/program_end.h"

namespace kelvane {

namespace {

bool IsHelpSwitch(std::string_view arg) { return arg == "/?" || arg == "-?" || arg == "/help"; }

ReaderResult Convert(std::string_view InFile, Console& console) {
  switch (ChooseReader(InFile)) {
    case Reader::kOrbitDatabase:
      return ReadMPCOrb(InFile, console);
    case Reader::kCometFile:
      return ReadCometEls(InFile, console);
    case Reader::kElementBlocks:
      break;
  }
  return ReadElems(InFile, console);
}

}  // namespace

int RunProgram(int argc, const char* const* argv, Console& console) {
  int status = kExitOk;
  try {
    try {
      console.WriteLine();
      console.WriteLine();
      if (argc < 2 || IsHelpSwitch(argv[1])) {
        PrintHelpMsg(console);
      } else {
        status = Convert(argv[1], console).failed() ? kExitFailure : kExitOk;
      }
    } catch (const InputError& failure) {
      console.Warn(failure.what());
      status = kExitFailure;
    }
    console.Flush();
  } catch (const ProgramEnd& end) {
    status = end.status;
    try {
      console.Flush();
    } catch (const ProgramEnd& flush_failed) {
      if (status == kExitOk) status = flush_failed.status;
    }
  }
  return status;
}

}  // namespace kelvane
