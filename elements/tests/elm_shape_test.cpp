// The shape of an ELM line, told from its text: every line the writer writes has it, and
// no other one-line text does, whatever stands in column 21.

#include "elements/elm_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "elements/elm_line.h"
#include "testkit/sample_record.h"

namespace kelvane {
namespace {

// The line FormatElmLine writes for r, without its CR LF.
std::string LineOf(const OrbitType& r) {
  char out[kMaxElmLine];
  const std::size_t n = FormatElmLine(r, out);
  return std::string(out, n - 2);
}

// The writer's own edge cases: each line must pass. The fault guarded: a rule that knows
// the columns of a line whose numbers fit, and refuses Kelvane's own file of an object
// whose number widened its field.
TEST(Elements, EveryLineTheWriterWritesHasTheElmShape) {
  struct Case {
    const char* what;
    void (*change)(OrbitType&);
  };
  const Case cases[] = {
      {"numbers that fit", [](OrbitType&) {}},
      {"q widened by one column", [](OrbitType& r) { r.q = 1234.5; }},
      {"the epoch filling its field, touching the equinox", [](OrbitType& r) { r.JDEpoch = 12345678.5; }},
      {"every field widened", [](OrbitType& r) {
         r.Tp = r.JDEpoch = 123456789012.25;
         r.q = r.e = r.i = r.w = r.o = -98765432.0;
         r.m0 = -99.0f;
         r.kmag = 5e6f;
         r.T0 = -12345.0f;
       }},
      {"the scientific form", [](OrbitType& r) { r.q = 1e40; r.e = -2.5e37; }},
      {"infinity and not a number", [](OrbitType& r) {
         r.Tp = std::numeric_limits<double>::infinity();
         r.q = -std::numeric_limits<double>::infinity();
         r.e = std::numeric_limits<double>::quiet_NaN();
       }},
      {"minus zero after rounding", [](OrbitType& r) { r.i = -0.0000000001; }},
      {"a negative magnitude code", [](OrbitType& r) { r.m0 = -11.25f; r.kmag = 10.0f; }},
      {"an empty name and designation", [](OrbitType& r) { r.Name.clear(); r.ShortName.clear(); }},
      {"no blank in the first 21 columns, a comet", [](OrbitType& r) {
         r.Name.assign("P/2099XN12");
         r.ShortName.assign("2099XN12AB");
         r.Comet = true;
       }},
      {"no reference text: the line ends in its blank", [](OrbitType& r) { r.Source.clear(); }},
      {"the longest reference text", [](OrbitType& r) { r.Source.assign(std::string(80, 'x')); }},
  };
  for (const Case& c : cases) {
    OrbitType r = testkit::MinorPlanet();
    c.change(r);
    const std::string line = LineOf(r);
    EXPECT_TRUE(IsElmLineShape(line)) << c.what << "\n" << line;
  }
}

// text with its n characters from at replaced by by.
std::string Spliced(const std::string& text, std::size_t at, std::size_t n, std::string_view by) {
  return text.substr(0, at) + std::string(by) + text.substr(at + n);
}

// One-line texts that are not ELM lines, many with 0 or 1 in column 21. The fault guarded:
// a user's note, token or version file at an object's name replaced by its ELM line.
TEST(Elements, OtherLinesHaveNoElmShape) {
  const std::string line = LineOf(testkit::MinorPlanet());
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"a domain name", "example.org"},
      {"a version", "2.0.1"},
      {"a token with 0 in column 21", "ghp_A1b2C3d4E5f6G7h80xYz9ABCDEFGHIJKLMNOPQRSTUV"},
      {"a note with 1 in column 21", "Remember to renew t1e licence before March, and the key."},
      {"an edited line, its numbers gone", "(433)          004330 old"},
      {"a line cut short of its last number", line.substr(0, 115)},
      {"a number padded past its width", Spliced(line, 21, 0, " ")},
      {"a leading zero", Spliced(line, 38, 12, "01.133338636")},
      {"a number without its decimals", Spliced(line, 50, 10, "      0.12")},
      {"no blank before the reference text", Spliced(line, 124, 1, "")},
      {"a reference text too long", line + std::string(81 - (line.size() - 125), 'x')},
      {"a CR inside", Spliced(line, 130, 1, "\r")},
      {"20 characters and a flag", "abcdefghijklmnopqrs 0"},
  };
  ASSERT_TRUE(IsElmLineShape(line));
  for (const auto& c : cases) EXPECT_FALSE(IsElmLineShape(c.text)) << c.what << "\n" << c.text;
}

}  // namespace
}  // namespace kelvane
