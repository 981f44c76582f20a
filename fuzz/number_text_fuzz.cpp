// The number-text rule on arbitrary text, into a double and into a single.
//
// A second reading of the accepted form, written from the rule's own wording, decides
// acceptance and the stop position; the C library's correctly rounded strtod and strtof
// give the expected value. Whatever the text: code 0 or the value exactly +0; a finite
// value; a code within the text's positions plus one.

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "text/ascii.h"
#include "text/number_text.h"
#include "text/routines.h"

namespace kelvane::fuzz {
namespace {

// The rule read afresh: accepted tells whether the text has the form; stop is the
// 0-based index of the first character not consumed; decimal is the number rewritten
// for strtod ("-12.5e-3"), the exponent as a plain decimal.
struct Reading {
  bool accepted = false;
  std::size_t stop = 0;
  std::string decimal;
};

Reading Read(std::string_view t) {
  Reading r;
  std::size_t p = LeadingBlanks(t);
  if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
    if (t[p] == '-') r.decimal += '-';
    ++p;
  }
  std::string mantissa;
  while (p < t.size() && IsDigit(t[p])) mantissa += t[p++];
  if (p < t.size() && t[p] == '.') {
    mantissa += t[p++];
    while (p < t.size() && IsDigit(t[p])) mantissa += t[p++];
  }
  r.stop = p;
  if (mantissa.empty()) return r;
  r.decimal += mantissa == "." ? "0" : mantissa;
  if (p < t.size() && (t[p] == 'E' || t[p] == 'e')) {
    ++p;
    bool negative = false;
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) negative = t[p++] == '-';
    bool hex = p < t.size() && t[p] == '$';
    if (hex) ++p;
    const std::size_t first = p;
    long long exponent = 0;
    for (; p < t.size(); ++p) {
      int v = hex ? HexDigitValue(t[p]) : (IsDigit(t[p]) ? t[p] - '0' : -1);
      if (v < 0) break;
      exponent = std::min(exponent * (hex ? 16 : 10) + v, 1000000LL);
    }
    r.stop = p;
    if (p == first || exponent > 4998) return r;
    r.decimal += 'e';
    r.decimal += std::to_string(negative ? -exponent : exponent);
  }
  r.stop = p;
  r.accepted = p == t.size();
  return r;
}

template <typename T>
T LibraryValue(const std::string& decimal, bool& overflow) {
  errno = 0;
  char* end = nullptr;
  T v;
  if constexpr (sizeof(T) == sizeof(double)) {
    v = std::strtod(decimal.c_str(), &end);
  } else {
    v = std::strtof(decimal.c_str(), &end);
  }
  if (*end != '\0') Finding("strtod did not take the rewritten text " + decimal);
  overflow = std::isinf(v);
  return v;
}

template <typename T>
void Check(std::string_view text, const Reading& r, const char* type) {
  T value = 1;
  const std::int16_t code = ConvertNumber(text, value);
  const std::string shown = "\"" + std::string(text.substr(0, 80)) + "\" into a " + type;
  if (!std::isfinite(value)) Finding("a value that is not finite from " + shown);
  if (code != 0 && (value != 0 || std::signbit(value)))
    Finding("a refused text left a value other than +0: " + shown);
  const std::size_t limit = std::min<std::size_t>(text.size() + 1, INT16_MAX);
  if (code < 0 || static_cast<std::size_t>(code) > limit)
    Finding("a code outside the text: " + shown);

  bool overflow = false;
  T expected = r.accepted ? LibraryValue<T>(r.decimal, overflow) : T(0);
  const bool accepted = r.accepted && !overflow;
  if ((code == 0) != accepted) {
    Finding(std::string(accepted ? "an accepted text refused: " : "a refused text accepted: ") +
            shown);
  }
  if (accepted) {
    if (std::memcmp(&value, &expected, sizeof value) != 0)
      Finding("a value not correctly rounded from " + shown);
    return;
  }
  // Refused by its form: the first character not consumed; too large: the length + 1.
  std::size_t stop = r.accepted ? text.size() : r.stop;
  if (static_cast<std::size_t>(code) != std::min<std::size_t>(stop + 1, INT16_MAX)) {
    Finding("code " + std::to_string(code) + " instead of " + std::to_string(stop + 1) + " for " +
            shown);
  }
}

}  // namespace
}  // namespace kelvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane::fuzz;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Reading r = Read(text);
  Check<double>(text, r, "double");
  Check<float>(text, r, "single");
  return 0;
}
