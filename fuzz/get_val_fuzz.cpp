// GetVal with arbitrary start positions, and the run that the block reader cuts from the
// same place for a slope factor.
//
// Input: two bytes, the start position i (16-bit, little-endian, any sign), then the
// line. GetVal must give what the number-text rule gives for the run of digits and
// points found from i on (blanks passed over, never the line's last character), cut at
// 255 characters; NumberRun must find that same run; the value is finite and never
// negative; a code other than 0 leaves the value +0.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "readers/block_fields.h"
#include "text/ascii.h"
#include "text/number_text.h"
#include "text/routines.h"
#include "text/short_string.h"

namespace kelvane::fuzz {
namespace {

constexpr bool IsRunChar(char c) { return IsDigit(c) || c == '.'; }

// The run from 1-based position i, as the routine's description gives it.
std::string_view RunFrom(std::string_view line, int i) {
  std::size_t pos = i < 1 ? 1 : static_cast<std::size_t>(i);
  while (pos < line.size() && line[pos - 1] == ' ') ++pos;
  std::size_t end = pos;
  while (end <= line.size() && IsRunChar(line[end - 1])) ++end;
  return end > pos ? line.substr(pos - 1, end - pos) : std::string_view();
}

}  // namespace
}  // namespace kelvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane;
  using namespace kelvane::fuzz;
  if (size < 2) return 0;
  const std::int16_t i = static_cast<std::int16_t>(data[0] | data[1] << 8);
  const std::string_view line(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::string shown =
      "i " + std::to_string(i) + ", line \"" + std::string(line.substr(0, 80)) + "\"";

  std::int16_t code = -1;
  const double value = GetVal(line, i, code);
  if (!std::isfinite(value) || std::signbit(value))
    Finding("a value not finite or negative for " + shown);
  if (code != 0 && value != 0) Finding("a failed run left a value other than 0 for " + shown);

  const std::string_view run = RunFrom(line, i);
  double expected = 0;
  const std::int16_t expected_code = ConvertNumber(run.substr(0, kMaxLine), expected);
  if (code != expected_code || std::memcmp(&value, &expected, sizeof value) != 0) {
    Finding("GetVal differs from the number-text rule on its run for " + shown);
  }
  if (NumberRun(line, i) != run) Finding("NumberRun finds another run than GetVal for " + shown);

  const std::string_view cut = CutAfterHundredths(run);
  const std::size_t point = cut.find('.');
  if (!run.starts_with(cut) || (point != std::string_view::npos && cut.size() - point > 3)) {
    Finding("the slope factor's cut is no prefix ending at the hundredths for " + shown);
  }
  return 0;
}
