#include "readers/block_fields.h"

#include <array>
#include <cstddef>

namespace kelvane {

namespace {

// The MPC's month forms, January first; "May " ends in a blank, "June", "July" and
// "Sept" have no point.
constexpr std::array<std::string_view, 12> kMonthForms = {
    "Jan.", "Feb.", "Mar.", "Apr.", "May ", "June", "July", "Aug.", "Sept", "Oct.", "Nov.", "Dec."};

}  // namespace

int MonthOfForm(std::string_view form) {
  for (std::size_t m = 0; m < kMonthForms.size(); ++m) {
    if (form == kMonthForms[m]) return static_cast<int>(m) + 1;
  }
  return 0;
}

std::string_view CutAfterHundredths(std::string_view run) {
  std::size_t point = run.find('.');
  if (point == std::string_view::npos) return run;
  return run.substr(0, point + 3);  // the point and at most two digits after it
}

}  // namespace kelvane
