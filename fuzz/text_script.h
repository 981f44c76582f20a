#pragma once
// A script of reads, played on a TextFile and on a plain model of the reading rules side
// by side: every line, character and end-of-text answer must agree.
//
// The model is the rules as the text layer states them, over the whole text in memory:
// a line ends at CR LF, a lone CR or a lone LF and gives at most n characters; Ctrl-Z
// ends the text; the database's record lines end at CR or at LF; a character read at the
// end of the bytes gives Ctrl-Z.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane {
class TextFile;
}

namespace kelvane::fuzz {

// The text layer's rules over text held in memory.
class TextModel {
 public:
  // A UTF-8 byte-order mark at the start is not part of the text.
  explicit TextModel(std::string_view text)
      : text_(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text) {}

  bool AtEndOfText() const;
  char ReadChar();
  std::string ReadLine(std::size_t n);
  std::string ReadRecordLine();
  // Bytes left behind the read position.
  std::size_t Left() const { return text_.size() - pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// How the reading goes on after the script, until the text has ended.
enum class Drain { kLines, kRecordLines, kChars };

// One op per script byte: the low two bits choose the end-of-text test, a character, a
// line (n from the high six bits: 1, 5, 9, ..., 249, 253 or, for 63, 255) or a record
// line. Then drain reads until the model's text has ended (for characters: until every
// byte is read), each read checked; a read that makes no progress where the text has
// not ended is a finding, so the drain always terminates.
//
// A read failure of the file (ConversionEnd) is let through to the caller; everything
// read before it was checked against the model.
void PlayScript(TextFile& file, TextModel& model, std::string_view script, Drain drain);

// The text of a file whose first block of the given size ends offset bytes into text: a
// line of 'x' and CR LF fill the rest of the block in front of it (for offset no larger
// than block - 3; text unchanged otherwise).
std::string BehindBlockPadding(std::string_view text, std::size_t offset, std::size_t block);

}  // namespace kelvane::fuzz
