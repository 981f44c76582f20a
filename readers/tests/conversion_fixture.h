#pragma once
// What the tests of the one-line file readers share: a reader run on an input in a fresh
// working directory, with the ELM files and console lines it left, the real program run
// the same way, and the columns of input and ELM lines.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "text/console.h"
#include "text/testing/captured_console.h"
#include "text/testing/run_kelvane.h"
#include "text/testing/scoped_temp_dir.h"

namespace kelvane::reader_tests {

// The ELM files one conversion wrote, by name, and what it wrote to the console.
struct Conversion {
  std::map<std::string, std::string> files;
  std::string out;
  std::string err;
  bool failed = false;
};

// A reader as the program calls it: the input's path and the console.
using Reader = void (*)(std::string_view InFile, Console& console);

// Runs one reader and collects what it wrote.
class Converter {
 public:
  using Errors = testkit::CapturedConsole::Errors;

  // input_name: the name an input from bytes is stored under in the working directory;
  // it is not counted among the ELM files.
  constexpr Converter(Reader read, std::string_view input_name)
      : read_(read), input_name_(input_name) {}

  // Converts the input at path (absolute, or relative to the current directory) in the
  // current directory, which the caller's dir holds.
  Conversion ConvertHere(const testkit::ScopedTempDir& dir, const std::string& path,
                         Errors errors = Errors::kSeparate) const;
  // The input at path, converted in a fresh directory.
  Conversion ConvertFile(const std::string& path) const;
  // text as the input, stored under the input name in a fresh directory.
  Conversion ConvertBytes(std::string_view text, Errors errors = Errors::kSeparate) const;
  // The single ELM file of one line (an LF is added).
  std::string ConvertOne(const std::string& line) const;
  // What the reader wrote to the console before path, which cannot be opened, ended the
  // run; a test failure when the run went on, ended with another status than
  // kExitFailure or left a file in its fresh directory.
  std::string ConvertUnopenable(const std::string& path) const;

 private:
  Reader read_;
  std::string_view input_name_;
};

// The single ELM file of a conversion of one line; a test failure when there are more or
// none.
std::string OnlyFile(const Conversion& c);

// line with columns first..last (1-based, inclusive) replaced by text, filled with
// blanks on the right; the line is lengthened with blanks when it is too short. A test
// failure when text does not fit.
std::string WithColumns(std::string line, std::size_t first, std::size_t last,
                        std::string_view text);

// The text of an ELM line's columns first..last, without blanks at either end.
std::string ElmField(std::string_view elm, std::size_t first, std::size_t last);

// The reference text at the end of an ELM line, after the separator in column 125.
std::string ElmSource(std::string_view elm);

// The real program's run and the files it left beside the input's folder.
struct ProgramRun {
  testkit::RunResult result;
  std::map<std::string, std::string> files;
};

// Runs kelvane in a fresh directory on bytes stored as in/<name>.
ProgramRun RunOn(std::string_view bytes, const std::string& name);

}  // namespace kelvane::reader_tests
