/*
 * Flushes the console before reading its files, so text it still holds is included; with kIntoOut,
 * Err returns the same merged text as Out.
 */
#include "text/testing/captured_console.h"

namespace kelvane::testkit {

CapturedConsole::CapturedConsole(std::string_view input, Errors errors)
    : merged_(errors == Errors::kIntoOut),
      in_(input),
      console_(in_.fd(), out_.fd(), errors == Errors::kIntoOut ? out_.fd() : err_.fd()) {}

std::string CapturedConsole::Out() {
  console_.Flush();
  return out_.Contents();
}

std::string CapturedConsole::Err() {
  console_.Flush();
  return merged_ ? out_.Contents() : err_.Contents();
}

}  // namespace kelvane::testkit
