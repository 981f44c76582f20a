/*
 * Writes a last message to the console and then leaves without returning: Error ends the whole
 * program, while CannotOpenInput throws, so that a caller can catch it and carry on.
 */
#include "readers/error.h"

#include "text/console.h"
#include "text/program_end.h"
#include "text/short_string.h"

namespace kelvane {

void Error(std::string_view Name, std::string_view Element, Console& console) {
  console.WriteLine();
  console.WriteLine();
  LineText message("Error while decoding ");
  message.append(Element);
  message.append(" for ");
  message.append(Name);
  console.WriteLine(message);
  console.WriteLine();
  EndProgram(kExitFailure);
}

void CannotOpenInput(std::string_view InFile, Console& console) {
  LineText message("Can not open input file ");
  message.append(InFile);
  console.WriteLine(message);
  console.WriteLine();
  throw InputNotRead{};
}

}  // namespace kelvane
