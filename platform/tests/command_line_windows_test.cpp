// The Windows command line: which arguments were quoted, and * and ? expanded in the
// unquoted inputs against the files of a scratch directory. Windows only.

#include "platform/command_line_windows.h"

#include <gtest/gtest.h>

#include "platform/system_windows.h"  // before the system headers: it includes <windows.h>

#include <shellapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/platform_fixture.h"
#include "platform/utf16_windows.h"

namespace kelvane::platform::windows {
namespace {

namespace fs = std::filesystem;

// The system's own CommandLineToArgvW is the reference for how many arguments there are and what
// they say. It doesn't report quoting, so that flag is checked against the table instead.
TEST_F(Platform, CommandLineSplitAsTheSystemSplitsIt) {
  struct Case {
    const wchar_t* line;
    // Needs one entry for each argument after the program's name, since the loop reads it at i -
    // 1.
    std::vector<bool> quoted;  // of each argument after the program's name
    const char* why;
  };
  const Case cases[] = {
      {L"kelvane.exe *.DAT", {false}, "a bare pattern is unquoted"},
      {L"kelvane.exe \"*.DAT\"", {true}, "a quoted pattern"},
      {L"kelvane.exe K\"*\".DAT", {true}, "a quote in the middle makes it quoted too"},
      {L"\"C:\\Program Files\\kelvane.exe\" a  \t b", {false, false},
       "a quoted program name; blanks and tabs part the arguments"},
      {L"kelvane.exe a\\\"*.DAT", {false}, "\\\" is a quote in the text, not quoting"},
      {L"kelvane.exe \"a\\\\\" b", {true, false}, "\\\\\" is one backslash and a closing quote"},
      {L"kelvane.exe C:\\data\\ x", {false, false}, "backslashes before no quote stand"},
      {L"kelvane.exe \"a\"\"b c\" d", {true, true},
       "\"\" in quotes is a quote and ends them: a\"b, then \"c d\""},
      {L"kelvane.exe \"\" x", {true, false}, "an empty quoted argument is an argument"},
      {L"kelvane.exe \"open", {true}, "a quote left open runs to the end"},
      {L"kelvane.exe", {}, "no argument"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const std::vector<CommandArgument> split = SplitCommandLine(c.line);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(c.line, &count);
    ASSERT_NE(wide, nullptr);
    // An ASSERT, because the loop below indexes split up to count.
    ASSERT_EQ(split.size(), static_cast<std::size_t>(count));
    // Argument 0 is the program's name: it counts towards the size, but its text and flag are not
    // compared.
    for (int i = 1; i < count; ++i) {
      EXPECT_EQ(split[i].text, wide[i]) << "argument " << i;
      EXPECT_EQ(split[i].quoted, c.quoted[i - 1]) << "argument " << i;
    }
    // The pointers and the strings are one block, so a single LocalFree releases both, after the
    // last use of wide[i].
    LocalFree(wide);
  }
}

TEST_F(Platform, WildcardsMatchAsCmdMatches) {
  struct Case {
    const wchar_t* name;
    const wchar_t* pattern;
    bool matches;
    const char* why;
  };
  // For abcabd against *abd, a * that stops before the first ab fails at c against d, and has to
  // grow to abc before the rest fits. In the last but one row the character is two wchar_t; a ?
  // taking only one would leave DE00 to meet the dot.
  const Case cases[] = {
      {L"MPCORB.DAT", L"*.DAT", true, "* takes any run"},
      {L"mpcorb.dat", L"*.DAT", true, "letter case ignored"},
      {L"notes.DATA", L"*.DAT", false, "the pattern's end must be the name's end"},
      {L"a.DAT.txt", L"*.DAT", false, "nor a middle part"},
      {L"NEA.txt", L"NEA.???", true, "? takes one character each"},
      {L"NEA.tx", L"NEA.???", false, "? takes exactly one"},
      {L"K19A01B", L"*.*", true, "*.* takes a name without a dot"},
      {L"K19A01B", L"K19*.*", true, "so does any pattern ending in .*"},
      {L"K20A01B", L"K19*.*", false, "but its start must still match"},
      {L"a.b.c", L"*.c", true, "* takes dots too"},
      {L"abcabd", L"*abd", true, "a * that must give back what it took"},
      {L"\xC9t\xE9.txt", L"\xE9t?.TXT", true, "letter case ignored beyond ASCII"},
      {L"\xD83D\xDE00.txt", L"?.txt", true, "? takes a whole character beyond the BMP"},
      {L"", L"*", true, "* takes nothing"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.why;
  }
}

TEST_F(Platform, WildcardsExpandedInUnquotedInputsOnly) {
  // The process id keeps test programs running at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("kelvane-wildcards-" +
                                                    std::to_string(GetCurrentProcessId()));
  fs::remove_all(dir);
  // Its name matches *.DAT, so only a check of the entry's kind keeps it out of the first case.
  fs::create_directories(dir / "sub.DAT");  // a directory is no input
  // Comparing the letters as they are would sort C.DAT before b.DAT; the first case expects A, b,
  // C.
  for (const char* name : {"b.DAT", "A.dat", "C.DAT", "notes.DATA", "NEA.txt"}) {
    std::ofstream(dir / name) << "x";
  }
  const std::string d = Narrow(dir.wstring()) + "\\";
  // Options that take the next argument as their value. In the -o case the first *.txt is
  // therefore kept and the second becomes NEA.txt; after -- the same -o takes nothing, and NE* is
  // expanded.
  const std::vector<std::string_view> with_value = {"-o", "--only"};
  auto expand = [&](std::vector<std::pair<std::string, bool>> given) {
    std::vector<CommandArgument> arguments;
    for (auto& [text, quoted] : given) arguments.push_back({*Widen(text), quoted});
    return ExpandWildcards(arguments, with_value);
  };
  struct Case {
    // The list starts at the first real argument, without the program's name.
    std::vector<std::pair<std::string, bool>> given;  // text, quoted
    std::vector<std::string> expanded;
    const char* why;
  };
  const Case cases[] = {
      {{{d + "*.DAT", false}}, {d + "A.dat", d + "b.DAT", d + "C.DAT"},
       "files only, sorted by name ignoring case, the directory as typed"},
      {{{d + "*.DAT", true}}, {d + "*.DAT"}, "a quoted pattern stays as typed"},
      {{{d + "*.ELM", false}}, {d + "*.ELM"}, "no match: as typed"},
      {{{"-q", false}, {d + "NEA.???", false}}, {"-q", d + "NEA.txt"}, "after a switch"},
      {{{"-o", false}, {d + "*.txt", false}, {d + "*.txt", false}},
       {"-o", d + "*.txt", d + "NEA.txt"}, "an option's value stays"},
      {{{"--only=*", false}, {"-x*", false}}, {"--only=*", "-x*"}, "options stay"},
      {{{"--", false}, {"-o", false}, {d + "NE*", false}}, {"--", "-o", d + "NEA.txt"},
       "after -- all are inputs"},
      {{{d + "s*\\*.DAT", false}}, {d + "s*\\*.DAT"}, "* before the last component stays"},
      {{{"/?", false}}, {"/?"}, "the help switch of earlier versions"},
      {{{"-*", false}}, {"-*"}, "a pattern that starts like an option stays an option"},
  };
  // A mismatch under EXPECT_EQ does not leave the test, so the scratch directory is still removed.
  for (const Case& c : cases) EXPECT_EQ(expand(c.given), c.expanded) << c.why;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace kelvane::platform::windows
