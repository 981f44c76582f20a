#include "elements/elm_line.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "elements/direct_fixed_at.h"

namespace kelvane {
namespace {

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

// FormatNumber for the number of column K, with its width and decimals fixed at compile
// time; returns p after the text.
template <std::size_t K>
char* PutNumber(char* p, double x) {
  constexpr ElmNumberColumn c = kElmNumberColumns[K];
  std::size_t size = FormatFixedDirectAt<c.decimals>(x, c.width, p);
  if (size == 0) size = FormatNumberFromExpansion(x, c.width, c.decimals, p);
  return p + size;
}

}  // namespace

double MagnitudeCode(float m0, float kmag) {
  double v = 10000.0 * static_cast<double>(kmag) + std::fabs(static_cast<double>(m0));
  return m0 < 0 ? -v : v;
}

std::size_t FormatElmLine(const OrbitType& r, char* out) {
  char* p = out;
  p = Put(p, r.Name);
  p = Blanks(p, kElmNameWidth - r.Name.size());
  p = Blanks(p, kElmShortNameWidth - r.ShortName.size());
  p = Put(p, r.ShortName);
  *p++ = r.Comet ? '1' : '0';

  const double numbers[kElmNumberColumns.size()] = {
      r.Tp, r.q, r.e, r.i, r.w, r.o, MagnitudeCode(r.m0, r.kmag), static_cast<double>(r.T0),
      r.JDEpoch};
  [&]<std::size_t... K>(std::index_sequence<K...>) {
    ((p = PutNumber<K>(p, numbers[K])), ...);
  }(std::make_index_sequence<kElmNumberColumns.size()>());

  *p++ = ' ';
  p = Put(p, r.Source);
  *p++ = '\r';
  *p++ = '\n';
  return static_cast<std::size_t>(p - out);
}

}  // namespace kelvane
