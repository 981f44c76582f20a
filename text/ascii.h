#pragma once
// Digits, letters and letter case of single-byte text, by the ASCII codes alone: the same
// under every locale and on every system.
//
// Notes: 1. Bytes above 127 are neither digits nor letters and keep their case, whether
//           char is signed or not.
//        2. No locale is consulted, unlike <cctype>, whose results also depend on the
//           C library and take no negative char.

#include <string>

namespace kelvane {

// '0'..'9'.
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 'A'..'Z'.
constexpr bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }

// 'a'..'z'.
constexpr bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// 'A'..'Z' and 'a'..'z'.
constexpr bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }

// '0'..'9', 'A'..'Z' and 'a'..'z'.
constexpr bool IsLetterOrDigit(char c) { return IsDigit(c) || IsLetter(c); }

// The value of a hexadecimal digit: '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' 10..15;
// -1 for every other character.
constexpr int HexDigitValue(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// c with 'a'..'z' made capitals; every other byte unchanged. Comparing ToUpper of two
// characters compares them without regard to letter case.
constexpr char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }

// Appends the byte c to to as "\\xHH", two capital hexadecimal digits: how Kelvane writes a
// byte that must not reach a terminal or a one-line message raw.
inline void AppendHexEscape(std::string& to, char c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  const auto byte = static_cast<unsigned char>(c);
  to.append("\\x").push_back(kHex[byte >> 4]);
  to.push_back(kHex[byte & 0xF]);
}

static_assert(IsDigit('0') && IsDigit('9') && !IsDigit('/') && !IsDigit(':'));
static_assert(IsLetter('A') && IsLetter('z') && !IsLetter('@') && !IsLetter('[') &&
              !IsLetter('`') && !IsLetter('{'));
static_assert(HexDigitValue('f') == 15 && HexDigitValue('G') == -1);
static_assert(ToUpper('a') == 'A' && ToUpper('Z') == 'Z' && ToUpper('{') == '{');

}  // namespace kelvane
