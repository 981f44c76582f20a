// Reading text input files: the line-, record-line-, character- and end-of-text rules over
// plain and gzip-compressed files, block boundaries, and the failures of a damaged file.

#include "text/text_file.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/input_file.h"
#include "platform/process.h"
#include "text/byte_source.h"
#include "text/run_end.h"
#include "testkit/run_kelvane.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/utf16_bytes.h"

namespace kelvane {
namespace {

using testkit::ScopedTempDir;
using testkit::WriteFileBytes;
using Lines = std::vector<std::string>;

// text as one gzip member, made with zlib as any gzip tool would.
std::string Gzip(std::string_view text) {
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string packed(deflateBound(&zs, text.size()), '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  zs.avail_in = static_cast<uInt>(text.size());
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = static_cast<uInt>(packed.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  return packed;
}

// The ways the same text can be stored: as it is, compressed, and compressed in two
// members split in the middle (which may fall inside a CR LF).
enum class Form { kPlain, kGzip, kTwoMembers };
constexpr Form kForms[] = {Form::kPlain, Form::kGzip, Form::kTwoMembers};

std::string Stored(std::string_view text, Form form) {
  switch (form) {
    case Form::kPlain:
      return std::string(text);
    case Form::kGzip:
      return Gzip(text);
    case Form::kTwoMembers:
      return Gzip(text.substr(0, text.size() / 2)) + Gzip(text.substr(text.size() / 2));
  }
  return {};
}

const char* Name(Form form) {
  return form == Form::kPlain ? "plain" : form == Form::kGzip ? "gzip" : "two gzip members";
}

// Opens bytes written to a file "in" of dir.
void OpenWith(const ScopedTempDir& dir, TextFile& file, std::string_view bytes) {
  WriteFileBytes(dir.PathOf("in"), bytes);
  ASSERT_TRUE(file.Open(dir.PathOf("in")));
}

// Opens bytes in each stored form in turn (plain, compressed, two members), as a file of
// dir, and hands the open file to read.
template <typename Read>
void InEveryForm(const ScopedTempDir& dir, const std::string& what, std::string_view bytes,
                 Read read) {
  for (Form form : kForms) {
    SCOPED_TRACE(what + ", " + Name(form));
    TextFile file;
    OpenWith(dir, file, Stored(bytes, form));
    read(file);
  }
}

// Every line by the line-reading rule, until the end-of-text test is true. Then the end
// must hold: more reads give empty lines and the test stays true.
Lines ReadAllLines(TextFile& file, std::size_t n = kMaxLine) {
  Lines lines;
  LineText line;
  while (!file.AtEndOfText() && lines.size() < 100000) {
    file.ReadLine(line, n);
    lines.push_back(line.str());
  }
  for (int again = 0; again < 2; ++again) {
    file.ReadLine(line, n);
    EXPECT_EQ(line.str(), "");
    EXPECT_TRUE(file.AtEndOfText());
  }
  return lines;
}

Lines ReadAllRecordLines(TextFile& file) {
  Lines lines;
  LineText line;
  while (!file.AtEndOfText() && lines.size() < 100000) {
    file.ReadRecordLine(line);
    lines.push_back(line.str());
  }
  return lines;
}

// stored, opened from a file of dir and read whole twice: by the line rule, then by the
// record rule.
void ExpectBothReads(const ScopedTempDir& dir, const std::string& stored, const Lines& lines,
                     const Lines& record_lines) {
  TextFile file;
  OpenWith(dir, file, stored);
  EXPECT_EQ(ReadAllLines(file), lines);
  OpenWith(dir, file, stored);
  EXPECT_EQ(ReadAllRecordLines(file), record_lines);
}

std::string Repeat(char c, std::size_t n) { return std::string(n, c); }

TEST(Text, TextFileLineRuleAndEndOfText) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
    std::size_t n = kMaxLine;
  };
  const std::string x300 = Repeat('x', 300);
  const Case cases[] = {
      {"CR LF", "abc\r\ndef\r\n", {"abc", "def"}},
      {"lone CR", "abc\rdef", {"abc", "def"}},
      {"lone LF", "abc\ndef\n", {"abc", "def"}},
      {"LF then CR LF", "abc\ndef\r\n", {"abc", "def"}},
      {"mixed", "a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"CR CR LF is two line ends", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines", "\n\r\n\r", {"", "", ""}},
      {"Ctrl-Z ends the text", "abc\x1A" "def\r\n", {"abc"}},
      {"Ctrl-Z after a line end", "abc\r\n\x1A" "def\r\n", {"abc"}},
      {"Ctrl-Z alone", "\x1A", {}},
      {"empty file", "", {}},
      {"300-character line cut at 255", x300 + "\r\nnext\r\n", {Repeat('x', 255), "next"}},
      {"Ctrl-Z in the skipped rest of a cut line", x300 + "\x1A" "after\r\n", {Repeat('x', 255)}},
      {"line cut at n", "abcdefghijkl\r\nxy", {"abcdefghij", "xy"}, 10},
      {"last line without line end", "abc\r\nlast", {"abc", "last"}},
      {"CR LF CR LF at the end", "abc\r\n\r\n", {"abc", ""}},
      {"tab and NUL are ordinary", std::string("\t\0z\n", 4), {std::string("\t\0z", 3)}},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    InEveryForm(dir, c.what, c.bytes,
                [&](TextFile& file) { EXPECT_EQ(ReadAllLines(file, c.n), c.lines); });
  }
}

TEST(Text, TextFileEndOfTextIsFalseUntilTheTrailingEmptyLineIsRead) {
  ScopedTempDir dir;
  TextFile file;
  OpenWith(dir, file, "abc\r\n\r\n");
  LineText line;
  file.ReadLine(line);
  EXPECT_FALSE(file.AtEndOfText());
  file.ReadLine(line);
  EXPECT_EQ(line.str(), "");
  EXPECT_TRUE(file.AtEndOfText());
}

TEST(Text, TextFileRecordLineRule) {
  struct Case {
    const char* what;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"CR LF leaves an empty line", "abc\r\ndef\n", {"abc", "", "def"}},
      {"lone CR", "abc\rdef", {"abc", "def"}},
      {"Ctrl-Z inside is kept", "a\x1Az\nb", {"a\x1Az", "b"}},
      {"300 characters cut at 255", Repeat('y', 300) + "\nnext", {Repeat('y', 255), "next"}},
      {"last line without line end", "first\nlast", {"first", "last"}},
      {"empty file", "", {}},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    InEveryForm(dir, c.what, c.bytes,
                [&](TextFile& file) { EXPECT_EQ(ReadAllRecordLines(file), c.lines); });
  }
}

TEST(Text, TextFileCharacterRule) {
  struct Case {
    std::string bytes;
    std::string reads;  // what five reads deliver
  };
  const Case cases[] = {
      {"ab", "ab\x1A\x1A\x1A"},
      {"a\r\n", "a\r\n\x1A\x1A"},
      {"a\x1A" "b", "a\x1A" "b\x1A\x1A"},
      {"", "\x1A\x1A\x1A\x1A\x1A"},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    InEveryForm(dir, testing::PrintToString(c.bytes), c.bytes, [&](TextFile& file) {
      std::string reads;
      for (int k = 0; k < 5; ++k) reads += file.ReadChar();
      EXPECT_EQ(reads, c.reads);
    });
  }
}

TEST(Text, TextFileCharacterReadingPassesACtrlZThatStopsLines) {
  ScopedTempDir dir;
  TextFile file;
  OpenWith(dir, file, "a\x1A" "b\r\n");
  EXPECT_EQ(file.ReadChar(), 'a');
  EXPECT_TRUE(file.AtEndOfText());
  LineText line;
  file.ReadLine(line);
  EXPECT_EQ(line.str(), "");
  EXPECT_EQ(file.ReadChar(), '\x1A');
  EXPECT_FALSE(file.AtEndOfText());
  file.ReadLine(line);
  EXPECT_EQ(line.str(), "b");
  EXPECT_TRUE(file.AtEndOfText());
}

// Lines near the end of the first block: 655 lines of 100 bytes fill 65500 of its 65536.
TEST(Text, TextFileLinesAcrossTheBlockBoundary) {
  ASSERT_EQ(kByteBlockSize, 65536u);
  const std::string a_line = Repeat('a', 99);
  std::string head;
  for (int k = 0; k < 655; ++k) head += a_line + "\n";
  struct Case {
    const char* what;
    std::string tail;
    Lines lines;         // after the 655 lines of a
    Lines record_lines;  // the same by the record-line rule
  };
  const Case cases[] = {
      {"CR LF split between the blocks", Repeat('b', 35) + "\r\nnext\n",
       {Repeat('b', 35), "next"}, {Repeat('b', 35), "", "next"}},
      {"a line split between the blocks", Repeat('c', 60) + "\nnext\n",
       {Repeat('c', 60), "next"}, {Repeat('c', 60), "next"}},
      {"a cut line whose rest lies in the next block", Repeat('d', 300) + "\r\nnext",
       {Repeat('d', 255), "next"}, {Repeat('d', 255), "", "next"}},
      {"a line end as the block's last byte", Repeat('e', 35) + "\nnext",
       {Repeat('e', 35), "next"}, {Repeat('e', 35), "next"}},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    for (Form form : kForms) {
      SCOPED_TRACE(std::string(c.what) + ", " + Name(form));
      Lines lines(655, a_line);
      lines.insert(lines.end(), c.lines.begin(), c.lines.end());
      Lines record_lines(655, a_line);
      record_lines.insert(record_lines.end(), c.record_lines.begin(), c.record_lines.end());
      ExpectBothReads(dir, Stored(head + c.tail, form), lines, record_lines);
    }
  }
}

TEST(Text, TextFileLargeFileReadsWholeInBothForms) {
  // Several blocks of compressed input and decompressed output, lines of varied length.
  std::string text;
  Lines lines, record_lines;
  for (int k = 0; k < 20000; ++k) {
    std::string line = std::to_string(k * 7919) + Repeat('q', static_cast<std::size_t>(k % 230));
    lines.push_back(line);
    record_lines.push_back(line);
    if (k % 3 == 0) record_lines.push_back("");
    text += line + (k % 3 == 0 ? "\r\n" : k % 3 == 1 ? "\n" : "\r");
  }
  ScopedTempDir dir;
  for (Form form : kForms) {
    SCOPED_TRACE(Name(form));
    ExpectBothReads(dir, Stored(text, form), lines, record_lines);
  }
}

TEST(Text, TextFileOpenFailsForMissingDirectoryAndUnreadable) {
  ScopedTempDir dir;
  ASSERT_EQ(std::filesystem::create_directory(dir.PathOf("sub")), true);
  const std::pair<std::string, std::string> refused[] = {
      {dir.PathOf("missing.txt"), std::string(testkit::kNoSuchFile)},
      {dir.PathOf("sub"), "Is a directory"},
      {dir.path(), "Is a directory"},
      {"", std::string(testkit::kNoSuchFile)}};
  for (const auto& [path, why] : refused) {
    SCOPED_TRACE(path);
    TextFile file;
    EXPECT_FALSE(file.Open(path));
    EXPECT_EQ(file.open_failure(), why);
    EXPECT_TRUE(file.AtEndOfText());
    LineText line("junk");
    file.ReadLine(line);
    EXPECT_EQ(line.str(), "");
    EXPECT_EQ(file.ReadChar(), '\x1A');
  }
  // A file that opens and then cannot be read fails as a read does, naming the file.
#ifndef _WIN32
  struct stat st;
  if (stat("/proc/self/mem", &st) == 0) {
    TextFile file;
    try {
      file.Open("/proc/self/mem");
      ADD_FAILURE() << "/proc/self/mem read";
    } catch (const ConversionEnd& end) {
      EXPECT_EQ(end.report(), "kelvane: /proc/self/mem: can not read: Input/output error");
    }
  }
#endif
}

TEST(Text, TextFileOpenReplacesTheFileOpenBefore) {
  ScopedTempDir dir;
  WriteFileBytes(dir.PathOf("one"), "first\n");
  WriteFileBytes(dir.PathOf("two"), "second\n");
  TextFile file;
  ASSERT_TRUE(file.Open(dir.PathOf("one")));
  ASSERT_TRUE(file.Open(dir.PathOf("two")));
  EXPECT_EQ(file.path(), dir.PathOf("two"));
  EXPECT_EQ(ReadAllLines(file), Lines{"second"});
  EXPECT_FALSE(file.Open(dir.PathOf("missing")));
  EXPECT_TRUE(file.AtEndOfText());
}

// The open input's identity, which the ELM writer compares with every output.
TEST(Text, TextFileKnowsTheIdentityOfTheOpenFile) {
  ScopedTempDir dir;
  const std::string input = dir.PathOf("in");
  WriteFileBytes(input, "text\n");
  TextFile file;
  EXPECT_EQ(file.id(), nullptr);  // nothing open yet
  ASSERT_TRUE(file.Open(input));
  auto same = platform::InputFile::Open(input);
  ASSERT_NE(file.id(), nullptr);
  EXPECT_EQ(*file.id(), same.value->Id());
  file.Close();
  EXPECT_EQ(file.id(), nullptr);
}

// What reading the whole file by lines throws, or "" when it reads cleanly. A damaged
// compressed file that can be read twice throws while it is opened, before any line.
std::string ReadError(const std::string& path, bool at_open) {
  TextFile file;
  try {
    EXPECT_TRUE(file.Open(path));
  } catch (const ConversionEnd& e) {
    EXPECT_TRUE(at_open) << "thrown while opening";
    EXPECT_EQ(e.reach, EndReach::kInputFailed);  // the next input is still read
    return e.what();
  }
  EXPECT_FALSE(at_open) << "opened";
  try {
    LineText line;
    while (!file.AtEndOfText()) file.ReadLine(line);
  } catch (const ConversionEnd& e) {
    try {
      file.ReadChar();
      ADD_FAILURE() << "the damage reads as an end later";
    } catch (const ConversionEnd& again) {
      EXPECT_STREQ(again.what(), e.what());
    }
    EXPECT_EQ(e.reach, EndReach::kInputFailed);
    return e.what();
  }
  return "";
}

// Whether a FIFO fed by a thread can be read here: a user-mode emulator hangs on it.
#if defined(KELVANE_EMULATOR) || defined(_WIN32)
constexpr bool kFifosWork = false;
#else
constexpr bool kFifosWork = true;
#endif

// Writes bytes into the FIFO path from a thread of its own, as a pipe would deliver them.
class FifoWriter {
 public:
  FifoWriter(const std::string& path, std::string bytes) {
#ifdef _WIN32
    ADD_FAILURE() << "no FIFOs on Windows: " << path;
#else
    EXPECT_EQ(::mkfifo(path.c_str(), 0666), 0);
#endif
    thread_ = std::thread([path, bytes = std::move(bytes)] {
      std::ofstream(path, std::ios::binary) << bytes;
    });
  }
  ~FifoWriter() { thread_.join(); }

  // A reader that stops at the damage closes the FIFO early: the writer must then see
  // EPIPE rather than die of SIGPIPE.
  static void Prepare() {
#ifndef _WIN32
    std::signal(SIGPIPE, SIG_IGN);
#endif
  }

 private:
  std::thread thread_;
};

TEST(Text, DamagedCompressedFileThrowsNamingTheFile) {
  std::string text;
  for (int k = 0; k < 5000; ++k) text += "line " + std::to_string(k) + " of the text\r\n";
  const std::string good = Gzip(text);
  auto with_byte = [&](std::size_t at, unsigned char byte) {
    std::string s = good;
    s[at] = static_cast<char>(byte);
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    std::string why;
  };
  const Case cases[] = {
      {"cut in the middle", good.substr(0, good.size() / 2), "the compressed data is truncated"},
      {"trailer cut short", good.substr(0, good.size() - 3), "the compressed data is truncated"},
      {"magic bytes only", "\x1F\x8B", "the compressed data is truncated"},
      {"check sum wrong", with_byte(good.size() - 8, good[good.size() - 8] ^ 0xFF),
       "the compressed data is corrupt (incorrect data check)"},
      {"unknown method", with_byte(2, 7), "the compressed data is corrupt (unknown compression method)"},
      {"data after the member", good + "xyz", "the compressed data is followed by data that is not compressed"},
      {"one byte after the member", good + "\x1F", "the compressed data is followed by data that is not compressed"},
      {"second member cut", good + good.substr(0, 100), "the compressed data is truncated"},
  };
  ScopedTempDir dir;
  const std::string archive = dir.PathOf("MPCORB.DAT.gz");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(archive, c.bytes);
    EXPECT_EQ(ReadError(archive, true), "kelvane: " + archive + ": can not read: " + c.why);
  }
  // From a pipe, which cannot be read twice, the damage shows where it is met.
  if (kFifosWork) {
    FifoWriter::Prepare();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("through a pipe: ") + c.what);
      std::filesystem::remove(archive);
      FifoWriter pipe(archive, c.bytes);
      EXPECT_EQ(ReadError(archive, false), "kelvane: " + archive + ": can not read: " + c.why);
    }
  }
}

// Read from a pipe, which cannot be read twice, a cut archive gives its lines up to the cut.
TEST(Text, CutArchiveFromAPipeDeliversTheLinesBeforeTheCut) {
  if (!kFifosWork) GTEST_SKIP() << "no FIFOs to read from here";
  std::string text;
  for (int k = 0; k < 50000; ++k) text += "line " + std::to_string(k) + "\n";
  std::string bad = Gzip(text);
  bad.resize(bad.size() * 3 / 4);
  ScopedTempDir dir;
  FifoWriter::Prepare();
  const std::string archive = dir.PathOf("in.gz");
  FifoWriter pipe(archive, bad);
  TextFile file;
  ASSERT_TRUE(file.Open(archive));
  LineText line;
  file.ReadLine(line);
  EXPECT_EQ(line.str(), "line 0");
  try {
    while (!file.AtEndOfText()) file.ReadLine(line);
    ADD_FAILURE() << "the cut read as the end of the text";
  } catch (const ConversionEnd& e) {
    EXPECT_EQ(std::string(e.what()),
              "kelvane: " + archive + ": can not read: the compressed data is truncated");
  }
}

// The UTF-8 mark that Notepad writes before the text is not read as text, in every stored
// form and by every rule; only a whole mark at the very start is one.
TEST(Text, AUtf8ByteOrderMarkAtTheStartIsNotText) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string text;  // what the rules read
    Lines lines;
  };
  const Case cases[] = {
      {"a mark before the first line", "\xEF\xBB\xBF(1) Ceres\nM 60.5\n", "(1) Ceres\nM 60.5\n",
       {"(1) Ceres", "M 60.5"}},
      {"a mark alone", "\xEF\xBB\xBF", "", {}},
      {"a mark and a line end", "\xEF\xBB\xBF\n", "\n", {""}},
      {"a second mark is text", "\xEF\xBB\xBF\xEF\xBB\xBFx", "\xEF\xBB\xBFx", {"\xEF\xBB\xBFx"}},
      {"a mark cut short is text", "\xEF\xBBx", "\xEF\xBBx", {"\xEF\xBBx"}},
      {"a mark after the start is text", "x\xEF\xBB\xBF", "x\xEF\xBB\xBF", {"x\xEF\xBB\xBF"}},
      {"a UTF-16 mark is text unless asked for", "\xFF\xFEx", "\xFF\xFEx", {"\xFF\xFEx"}},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    InEveryForm(dir, c.what, c.bytes, [&](TextFile& file) {
      EXPECT_EQ(file.Lookahead(), c.text);
      EXPECT_EQ(ReadAllLines(file), c.lines);
    });
    TextFile file;
    OpenWith(dir, file, c.bytes);
    EXPECT_EQ(ReadAllRecordLines(file), c.lines) << c.what;
    OpenWith(dir, file, c.bytes);
    std::string chars;
    while (!file.AtEndOfText()) chars.push_back(file.ReadChar());
    EXPECT_EQ(chars, c.text) << c.what;
  }
}

using testkit::Utf16;

// A text after a UTF-16 mark, opened to be decoded, is read as its UTF-8 text by the
// same rules, in both byte orders and every stored form; what is not UTF-16 gives U+FFFD.
TEST(Text, AUtf16TextIsReadAsItsUtf8Text) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string odd_end;  // a byte after the units
    Lines lines;
  };
  const Case cases[] = {
      {"names a line each, as PowerShell writes them", u"Eros\r\n2019 AB1\r\n", "",
       {"Eros", "2019 AB1"}},
      {"letters beyond ASCII", u"\u010Capek\u00E9", "", {"\xC4\x8C" "apek\xC3\xA9"}},
      {"a unit whose low byte is Ctrl-Z is no end of text", u"\u011A\u1A00x", "",
       {"\xC4\x9A\xE1\xA8\x80x"}},
      {"Ctrl-Z itself ends the text", u"a\x1A" "b", "", {"a"}},
      {"a surrogate pair", u"\U0001F600", "", {"\xF0\x9F\x98\x80"}},
      {"a high surrogate alone", u"\xD83D" "a", "", {"\xEF\xBF\xBD" "a"}},
      {"a low surrogate alone", u"\xDE00", "", {"\xEF\xBF\xBD"}},
      {"a high surrogate at the end", u"a\xD83D", "", {"a\xEF\xBF\xBD"}},
      {"an odd last byte", u"a", "b", {"a\xEF\xBF\xBD"}},
      {"a mark alone", u"", "", {}},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    for (bool big_endian : {false, true}) {
      for (Form form : kForms) {
        SCOPED_TRACE(std::string(c.what) + (big_endian ? ", big-endian, " : ", little-endian, ") +
                     Name(form));
        WriteFileBytes(dir.PathOf("in"), Stored(Utf16(c.units, big_endian) + c.odd_end, form));
        TextFile file;
        ASSERT_TRUE(file.Open(dir.PathOf("in"), TextFile::Utf16::kDecoded));
        EXPECT_EQ(ReadAllLines(file), c.lines);
      }
    }
  }
}

// A surrogate pair cut between two blocks of the file is joined again.
TEST(Text, AUtf16TextIsJoinedAcrossTheBlockBoundary) {
  ASSERT_EQ(kByteBlockSize, 65536u);
  // The mark and 65534 units fill the first two blocks up to their last unit, the
  // pair's first.
  std::u16string units;
  for (int k = 0; k < 655; ++k) units += std::u16string(99, u'a') + u"\n";
  units += std::u16string(34, u'b') + u"\U0001F600\nz";
  ASSERT_EQ(units.find(u'\xD83D'), 65534u);
  Lines lines(655, Repeat('a', 99));
  lines.push_back(Repeat('b', 34) + "\xF0\x9F\x98\x80");
  lines.push_back("z");
  ScopedTempDir dir;
  for (bool big_endian : {false, true}) {
    for (Form form : kForms) {
      SCOPED_TRACE(std::string(big_endian ? "big-endian, " : "little-endian, ") + Name(form));
      WriteFileBytes(dir.PathOf("in"), Stored(Utf16(units, big_endian), form));
      TextFile file;
      ASSERT_TRUE(file.Open(dir.PathOf("in"), TextFile::Utf16::kDecoded));
      EXPECT_EQ(ReadAllLines(file), lines);
    }
  }
}

}  // namespace
}  // namespace kelvane
