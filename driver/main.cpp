#include "driver/program.h"
#include "text/console.h"

int main(int argc, char** argv) {
  kelvane::Console::CatchKeyboardBreak();
  kelvane::Console console(0, 1, 2);
  return kelvane::RunProgram(argc, argv, console);
}
