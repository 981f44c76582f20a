/*
 * Joins a Console to a typed-at terminal or to files, and flushes it before reading those files
 * back, so buffered output is not missed.
 */
#include "testkit/captured_console.h"

namespace kelvane::testkit {

namespace {

std::unique_ptr<Terminal> TypedInto(std::string_view input) {
  auto terminal = std::make_unique<Terminal>();
  terminal->Type(input);
  return terminal;
}

}  // namespace

// console_ is declared last, so the descriptors it takes are open before it is built and outlive
// it.
CapturedConsole::CapturedConsole(std::string_view input, Errors errors, Answers answers)
    : merged_(errors == Errors::kIntoOut),
      terminal_(answers == Answers::kTyped ? TypedInto(input) : nullptr),
      in_(answers == Answers::kTyped ? std::string_view() : input),
      console_(terminal_ ? terminal_->far_end() : in_.fd(), out_.fd(),
               errors == Errors::kIntoOut ? out_.fd() : err_.fd()) {}

std::string CapturedConsole::Out() {
  console_.Flush();
  return out_.Contents();
}

std::string CapturedConsole::Err() {
  console_.Flush();
  return merged_ ? out_.Contents() : err_.Contents();
}

}  // namespace kelvane::testkit
