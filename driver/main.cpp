#include <string>
#include <vector>

#include "driver/program.h"
#include "platform/process.h"
#include "text/console.h"

int main(int argc, char** argv) {
  kelvane::platform::OpenClosedStandardStreams();
  kelvane::platform::CatchStopSignals();
  std::vector<std::string> args = kelvane::platform::Arguments(argc, argv);
  std::vector<const char*> arg_pointers{"kelvane"};
  for (const std::string& arg : args) arg_pointers.push_back(arg.c_str());
  kelvane::Console console(0, 1, 2);
  return kelvane::RunProgram(static_cast<int>(arg_pointers.size()), arg_pointers.data(), console);
}
