/*
 * Compares TextFile with a plain model of the reading rules that moves one position over the same
 * text. PlayScript turns each script byte into one read, made on the file and on the model alike,
 * then drains what is left and probes the end. Both sides must make the same reads in the same
 * order, since one extra read on either would shift every later comparison.
 */
#include "fuzz/text_script.h"

#include "fuzz/fuzz_support.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane::fuzz {
namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kCtrlZ = '\x1A';

// Unprintable bytes appear as two hex digits, CR as \x0D; the masks drop the sign bits that a
// negative char brings.
std::string Shown(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 60)) {
    if (c >= ' ' && c < 127) {
      out += c;
    } else {
      out += "\\x";
      out += "0123456789ABCDEF"[(c >> 4) & 15];
      out += "0123456789ABCDEF"[c & 15];
    }
  }
  return out;
}

// The low two bits of op have already chosen the read. Op 2 gives a maximum of 1, op 250 gives
// 249, and op 254 gives kMaxLine.
std::size_t LineMaximum(unsigned op) {
  const unsigned k = op >> 2;  // [0, 63]
  return k == 63 ? kMaxLine : 1 + 4 * k;
}

void Differs(const std::string& what, std::size_t step) {
  Finding(what + " differs from the reading rules at read " + std::to_string(step));
}

void CheckLine(TextFile& file, TextModel& model, std::size_t n, std::size_t step) {
  LineText line;
  file.ReadLine(line, n);
  if (line.size() > n) Finding("a line longer than its maximum at read " + std::to_string(step));
  if (line.view().find_first_of("\r\n\x1A") != std::string_view::npos) {
    Finding("a line holding CR, LF or Ctrl-Z at read " + std::to_string(step));
  }
  const std::string expected = model.ReadLine(n);
  if (line != expected)
    Differs("line \"" + Shown(line) + "\" (expected \"" + Shown(expected) + "\")", step);
}

void CheckRecordLine(TextFile& file, TextModel& model, std::size_t step) {
  LineText line;
  file.ReadRecordLine(line);
  const std::string expected = model.ReadRecordLine();
  if (line != expected) Differs("record line \"" + Shown(line) + "\"", step);
}

void CheckChar(TextFile& file, TextModel& model, std::size_t step) {
  const char c = file.ReadChar();
  if (c != model.ReadChar()) Differs("character", step);
}

void CheckEnd(TextFile& file, TextModel& model, std::size_t step) {
  if (file.AtEndOfText() != model.AtEndOfText()) Differs("end-of-text test", step);
}

}  // namespace

bool TextModel::AtEndOfText() const { return pos_ == text_.size() || text_[pos_] == kCtrlZ; }

// A Ctrl-Z in the text is consumed like other characters, so this read can pass a place where
// AtEndOfText holds.
char TextModel::ReadChar() { return pos_ == text_.size() ? kCtrlZ : text_[pos_++]; }

// Characters beyond n are dropped with their line: "abcdef", CR LF, "x" read with n 4 gives "abcd"
// and leaves "x" next. A Ctrl-Z stops the read and stays unread.
std::string TextModel::ReadLine(std::size_t n) {
  std::string line;
  auto ends_run = [](char c) { return c == kCR || c == kLF || c == kCtrlZ; };
  while (pos_ < text_.size() && !ends_run(text_[pos_]) && line.size() < n) line += text_[pos_++];
  while (pos_ < text_.size() && !ends_run(text_[pos_])) ++pos_;
  if (pos_ < text_.size() && text_[pos_] != kCtrlZ) {
    const char end = text_[pos_++];
    if (end == kCR && pos_ < text_.size() && text_[pos_] == kLF) ++pos_;
  }
  return line;
}

// CR and LF each end a record, so "ab", CR LF, "c" reads as "ab", an empty line and "c"; Ctrl-Z is
// plain data.
std::string TextModel::ReadRecordLine() {
  std::string line;
  while (pos_ < text_.size()) {
    const char c = text_[pos_++];
    if (c == kCR || c == kLF) break;
    if (line.size() < kMaxLine) line += c;
  }
  return line;
}

void PlayScript(TextFile& file, TextModel& model, std::string_view script, Drain drain) {
  std::size_t step = 0;
  for (char op_char : script) {
    const unsigned op = static_cast<unsigned char>(op_char);
    ++step;
    switch (op & 3) {
      case 0:
        CheckEnd(file, model, step);
        break;
      case 1:
        CheckChar(file, model, step);
        break;
      case 2:
        CheckLine(file, model, LineMaximum(op), step);
        break;
      default:
        CheckRecordLine(file, model, step);
        break;
    }
  }
  // Each read where the text has not ended consumes at least one byte, so this ends; the
  // file must keep in step with the model all the way.
  for (;;) {
    ++step;
    // Line drains stop at a Ctrl-Z, which ReadLine cannot pass; characters go on to the last byte.
    if (drain == Drain::kChars ? model.Left() == 0 : model.AtEndOfText()) break;
    const std::size_t left = model.Left();
    switch (drain) {
      case Drain::kLines:
        CheckLine(file, model, kMaxLine, step);
        break;
      case Drain::kRecordLines:
        CheckRecordLine(file, model, step);
        break;
      case Drain::kChars:
        CheckChar(file, model, step);
        break;
    }
    if (model.Left() == left) Finding("a read made no progress at read " + std::to_string(step));
  }
  CheckEnd(file, model, step);
  CheckLine(file, model, kMaxLine, step + 1);  // at the end: empty, and nothing moves
  // After a stop at Ctrl-Z this read consumes it, so the last test sees what lies behind.
  CheckChar(file, model, step + 2);
  CheckEnd(file, model, step + 3);
}

// The padding is block - offset bytes with its CR LF: for block 4096 and offset 10, 4084 fillers
// and 2 more put byte 10 of text at 4096. Without room for one filler the text stays unpadded.
std::string BehindBlockPadding(std::string_view text, std::size_t offset, std::size_t block) {
  if (offset + 3 > block) return std::string(text);
  std::string padded(block - offset - 2, 'x');
  padded += "\r\n";
  padded += text;
  return padded;
}

}  // namespace kelvane::fuzz
