#pragma once
// What the tests of the three readers share: a reader run on an input into a fresh output
// directory, with the ELM files, console output and tally it left, the real program run
// the same way, and the columns of input and ELM lines.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "readers/reader_run.h"
#include "text/run_end.h"
#include "text/console.h"
#include "testkit/captured_console.h"
#include "testkit/run_kelvane.h"
#include "testkit/sample_inputs.h"
#include "testkit/scoped_temp_dir.h"

namespace kelvane::reader_tests {

// What one conversion left: the regular files of its directory (the input excepted), by
// name, its console output, and how it ended.
struct Conversion {
  std::map<std::string, std::string> files;
  std::string out;
  std::string err;
  ReaderTally result;             // what the reader counted, also when it ended early
  std::optional<EndReach> ended;  // how far the end the reader met reaches (ConversionEnd)

  // The run came to its end and every element set it met was written.
  bool clean() const { return !ended && !result.failed(); }
};

// A reader as the program calls it: the input's path, the context and the tally.
using Reader = void (*)(std::string_view InFile, const ReaderContext& context,
                        ReaderTally& tally);

// Runs one reader and collects what it left.
class Converter {
 public:
  using Errors = testkit::CapturedConsole::Errors;
  using Answers = testkit::CapturedConsole::Answers;

  // input_name: the name an input from bytes is stored under in the output directory;
  // it is not counted among the files.
  constexpr Converter(Reader read, std::string_view input_name)
      : read_(read), input_name_(input_name) {}

  // Converts the input at path into the output directory dir (path may lie inside it:
  // dir.PathOf(name)); answers are the console input.
  Conversion ConvertInto(const testkit::ScopedTempDir& dir, const std::string& path,
                         std::string_view answers = {}, Errors errors = Errors::kSeparate,
                         Answers from = Answers::kFromFile) const;
  // The input at path, converted in a fresh directory.
  Conversion ConvertFile(const std::string& path, std::string_view answers = {}) const;
  // text as the input, stored under the input name in a fresh directory.
  Conversion ConvertBytes(std::string_view text, std::string_view answers = {},
                          Errors errors = Errors::kSeparate,
                          Answers from = Answers::kFromFile) const;
  // The single ELM file of one line (an LF is added).
  std::string ConvertOne(const std::string& line) const;
  // What the reader wrote to the console before path, which cannot be opened, ended the
  // input, then the report of that end and a line end; a test failure when the run went
  // on, ended otherwise than unconverted or left a file in its fresh output directory.
  std::string ConvertUnopenable(const std::string& path) const;

 private:
  Reader read_;
  std::string_view input_name_;
};

// The counts of a result, "written 2, skipped 1, files failed 0", for comparisons that
// show every count.
std::string Tally(const ReaderTally& r);

// The single ELM file of a conversion of one line; a test failure when there are more or
// none.
std::string OnlyFile(const Conversion& c);

using testkit::WithColumns;

// The text of an ELM line's columns first..last, without blanks at either end.
std::string ElmField(std::string_view elm, std::size_t first, std::size_t last);

// The reference text at the end of an ELM line, after the separator in column 125.
std::string ElmSource(std::string_view elm);

// The real program's run and the files it left beside the input's folder.
struct ProgramRun {
  testkit::RunResult result;
  std::map<std::string, std::string> files;
};

// Runs kelvane in a fresh directory on bytes stored as in/<name>, with answers as its
// standard input (none: it reads an empty input).
ProgramRun RunOn(std::string_view bytes, const std::string& name,
                 std::optional<std::string_view> answers = std::nullopt);

}  // namespace kelvane::reader_tests
