#include "text/ascii.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>

namespace kelvane {
namespace {

// Every byte value against the C library in the "C" locale, where its classes are exactly
// the ASCII ones: a range off by one, or a byte above 127 taken as a letter through a
// negative char, shows here.
TEST(Text, AsciiClassesEveryByteAsTheCLocaleDoes) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  for (int code = 0; code < 256; ++code) {
    const char c = static_cast<char>(code);
    SCOPED_TRACE(code);
    EXPECT_EQ(IsDigit(c), std::isdigit(code) != 0);
    EXPECT_EQ(IsUpper(c), std::isupper(code) != 0);
    EXPECT_EQ(IsLower(c), std::islower(code) != 0);
    EXPECT_EQ(IsLetter(c), std::isalpha(code) != 0);
    EXPECT_EQ(IsLetterOrDigit(c), std::isalnum(code) != 0);
    EXPECT_EQ(static_cast<unsigned char>(ToUpper(c)), std::toupper(code));
    const int hex = std::isxdigit(code) ? (std::isdigit(code) ? code - '0'
                                                              : std::toupper(code) - 'A' + 10)
                                        : -1;
    EXPECT_EQ(HexDigitValue(c), hex);
  }
}

}  // namespace
}  // namespace kelvane
