/*
 * Builds the ELM line left to right through one moving pointer; each helper returns the end of
 * what it wrote, which is where the next field starts.
 */
#include "elements/elm_line.h"

#include <cmath>
#include <cstring>

namespace kelvane {
namespace {

// Nothing separates the numbers, so each column must begin where the one before ends: 22 + 16 =
// 38, and so on to 111 + 14 = 125, the blank before Source.
constexpr bool ColumnsFollowOneAnother() {
  int next = kElmFlagColumn + 1;
  for (const ElmNumberColumn& c : kElmNumberColumns) {
    if (c.first != next) return false;
    next = c.first + c.width;
  }
  return next + 1 == kElmSourceColumn;
}
static_assert(ColumnsFollowOneAnother());
static_assert(kElmNameWidth + kElmShortNameWidth + 1 == kElmFlagColumn);

char* Put(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* Blanks(char* p, std::size_t n) {
  std::memset(p, ' ', n);
  return p + n;
}

}  // namespace

double MagnitudeCode(float m0, float kmag) {
  double v = 10000.0 * static_cast<double>(kmag) + std::fabs(static_cast<double>(m0));
  return m0 < 0 ? -v : v;
}

std::size_t FormatElmLine(const OrbitType& r, char* out) {
  char* p = out;
  p = Put(p, r.Name);
  // The subtraction is unsigned: a Name over 10 characters would wrap to a huge count.
  p = Blanks(p, kElmNameWidth - r.Name.size());
  p = Blanks(p, kElmShortNameWidth - r.ShortName.size());
  p = Put(p, r.ShortName);
  *p++ = r.Comet ? '1' : '0';

  // Paired with kElmNumberColumns by index alone, so both orders must change together.
  const double numbers[kElmNumberColumns.size()] = {
      r.Tp, r.q, r.e, r.i, r.w, r.o, MagnitudeCode(r.m0, r.kmag), static_cast<double>(r.T0),
      r.JDEpoch};
  for (std::size_t k = 0; k < kElmNumberColumns.size(); ++k) {
    const ElmNumberColumn& c = kElmNumberColumns[k];
    p += FormatNumber(numbers[k], c.width, c.decimals, p);
  }

  *p++ = ' ';
  p = Put(p, r.Source);
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace kelvane
