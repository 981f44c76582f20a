#include "readers/tests/conversion_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "output/elm_directory.h"
#include "readers/reader_run.h"
#include "text/routines.h"
#include "text/run_end.h"

namespace kelvane::reader_tests {

using testkit::CapturedConsole;
using testkit::ReadFileBytes;
using testkit::RunKelvane;
using testkit::ScopedTempDir;
using testkit::WriteFileBytes;

namespace {

// Runs read on path with console, into the directory dir as the program does.
void ReadInto(const ScopedTempDir& dir, Reader read, const std::string& path, Console& console,
              ReaderTally& tally) {
  ElmDirectoryOptions options;
  options.path = dir.path();
  // No ledger of names, as where letter case counts: a reader's tests see every file.
  options.letter_case = platform::LetterCase::kCounts;
  const std::unique_ptr<ElmDirectory> output = ElmDirectory::Open(options, console);
  if (!output) throw std::runtime_error("no output directory at " + dir.path());
  read(path, ReaderContext{console, *output}, tally);
}

// text with every occurrence of the input's path replaced by the input's file name.
std::string WithInputNamed(std::string text, const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  // An empty path would be found at every position and, replaced by an empty name, keep the loop
  // from advancing.
  if (path.empty() || name == path) return text;
  for (std::size_t at = text.find(path); at != std::string::npos;
       at = text.find(path, at + name.size())) {
    text.replace(at, path.size(), name);
  }
  return text;
}

// text with the path of dir and its separator left out before every name in it.
std::string WithoutDirectory(std::string text, const ScopedTempDir& dir) {
  const std::string prefix = dir.PathOf("");
  for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at)) {
    text.erase(at, prefix.size());
  }
  return text;
}

}  // namespace

Conversion Converter::ConvertInto(const ScopedTempDir& dir, const std::string& path,
                                  std::string_view answers, Errors errors,
                                  Answers from) const {
  CapturedConsole console(answers, errors, from);
  Conversion c;
  try {
    ReadInto(dir, read_, path, console, c.result);
  } catch (const ConversionEnd& end) {
    // Reported as the program reports it.
    if (!end.report().empty()) console.console().Warn(end.report());
    c.ended = end.reach;
  }
  for (const std::string& name : dir.Files()) {
    const std::string path_in_dir = dir.PathOf(name);
    if (name != input_name_ && std::filesystem::is_regular_file(path_in_dir)) {
      c.files[name] = ReadFileBytes(path_in_dir);
    }
  }
  // Messages name the input by the path given and the ELM files by their path in the
  // directory; the tests name both by their names in the directory.
  c.out = WithoutDirectory(WithInputNamed(console.Out(), path), dir);
  c.err = WithoutDirectory(WithInputNamed(console.Err(), path), dir);
  return c;
}

Conversion Converter::ConvertFile(const std::string& path, std::string_view answers) const {
  ScopedTempDir dir;
  return ConvertInto(dir, path, answers);
}

Conversion Converter::ConvertBytes(std::string_view text, std::string_view answers,
                                   Errors errors, Answers from) const {
  ScopedTempDir dir;
  const std::string input = dir.PathOf(input_name_);
  WriteFileBytes(input, text);
  return ConvertInto(dir, input, answers, errors, from);
}

std::string Converter::ConvertOne(const std::string& line) const {
  return OnlyFile(ConvertBytes(line + "\n"));
}

std::string Converter::ConvertUnopenable(const std::string& path) const {
  ScopedTempDir dir;
  CapturedConsole console;
  ReaderTally tally;
  std::string report;
  try {
    ReadInto(dir, read_, path, console, tally);
    // This failure does not leave the function: report stays empty and the checks below still run.
    ADD_FAILURE() << "the run went on";
  } catch (const ConversionEnd& end) {
    EXPECT_EQ(end.reach, EndReach::kInputNotConverted);
    report = end.report();
  }
  EXPECT_TRUE(dir.Files().empty());
  return console.Out() + report + "\n";
}

std::string Tally(const ReaderTally& r) {
  return "written " + std::to_string(r.sets_written) + ", skipped " +
         std::to_string(r.sets_skipped) + ", files failed " + std::to_string(r.files_failed);
}

std::string OnlyFile(const Conversion& c) {
  // The expectation does not stop the test, so the return below must cope with no file at all.
  EXPECT_EQ(c.files.size(), 1u) << c.out << c.err;
  return c.files.empty() ? std::string() : c.files.begin()->second;
}

std::string ElmField(std::string_view elm, std::size_t first, std::size_t last) {
  return std::string(WithoutBlanksAtEnds(elm.substr(first - 1, last - first + 1)));
}

std::string ElmSource(std::string_view elm) {
  // Takes what lies from column 126 up to the last two characters: 13 characters of an elm of 140.
  // elm must have at least 127.
  return std::string(elm.substr(125, elm.size() - 127));
}

ProgramRun RunOn(std::string_view bytes, const std::string& name,
                 std::optional<std::string_view> answers) {
  ScopedTempDir dir;
  // The input gets a directory of its own, so that whatever else appears beside "in" was written
  // by the program.
  std::filesystem::create_directory(dir.PathOf("in"));
  WriteFileBytes(dir.PathOf("in/" + name), bytes);
  ProgramRun run{RunKelvane({"in/" + name}, answers, dir.path()), {}};
  for (const std::string& file : dir.Files()) {
    if (file != "in") run.files[file] = ReadFileBytes(dir.PathOf(file));
  }
  return run;
}

}  // namespace kelvane::reader_tests
