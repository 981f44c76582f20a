#include "text/routines.h"

#include "text/ascii.h"
#include "text/number_text.h"
#include "text/text_file.h"

namespace kelvane {

void SkipEmptyLines(TextFile& Lst, LineText& Line) {
  for (;;) {
    Lst.ReadLine(Line, kMaxLine);
    DeleteLeadingBlanks(Line);
    if (!Line.empty() || Lst.AtEndOfText()) return;
  }
}

std::string_view NumberRun(std::string_view Line, int i) {
  std::size_t pos = i < 1 ? 0 : static_cast<std::size_t>(i - 1);  // 0-based
  while (pos + 1 < Line.size() && Line[pos] == ' ') ++pos;
  std::size_t end = pos;
  while (end < Line.size() && (IsDigit(Line[end]) || Line[end] == '.')) ++end;
  if (pos >= end) return {};
  return Line.substr(pos, end - pos);
}

double GetVal(std::string_view Line, std::int16_t i, std::int16_t& code) {
  // The run is a contiguous piece of Line, so it is converted in place; like any short
  // string it keeps at most kMaxLine characters, which keeps its value within a double.
  double value;
  code = ConvertNumber(NumberRun(Line, i).substr(0, kMaxLine), value);
  return value;
}

ShortString<12> MakeFileName(std::string_view Name) {
  ShortString<12> FileName;
  for (std::size_t i = 0; i < Name.size() && FileName.size() < 8; ++i) {
    char c = Name[i];
    if (IsDigit(c) || IsUpper(c)) FileName.push_back(c);
  }
  FileName.append(".ELM");
  return FileName;
}

std::string_view Trim(std::string_view s) {
  auto padding = [](char c) { return c == ' ' || c == '\0'; };
  while (!s.empty() && padding(s.front())) s.remove_prefix(1);
  while (!s.empty() && padding(s.back())) s.remove_suffix(1);
  return s;
}

std::uint8_t ToNum(char ch) {
  // Unsigned arithmetic wraps modulo 256: a blank gives 32 - 55 + 256 = 233.
  const auto code = static_cast<std::uint8_t>(ch);
  return static_cast<std::uint8_t>(IsDigit(ch) ? code - '0' : code - 55);
}

LineText UpCaseStr(std::string_view s) {
  LineText upper;  // keeps the first kMaxLine characters
  for (char c : s) upper.push_back(ToUpper(c));
  return upper;
}

}  // namespace kelvane
