/*
 * A switch turns the run-time decimals into a template argument, so that the scale is a
 * compile-time constant, 1000 for 3 decimals.
 */
#include "elements/direct_fixed.h"

#include "elements/direct_fixed_at.h"

namespace kelvane {

std::size_t FormatFixedDirect(double x, int width, int decimals, char* out) {
  switch (decimals) {
    case 1: return FormatFixedDirectAt<1>(x, width, out);
    case 2: return FormatFixedDirectAt<2>(x, width, out);
    case 3: return FormatFixedDirectAt<3>(x, width, out);
    case 4: return FormatFixedDirectAt<4>(x, width, out);
    case 5: return FormatFixedDirectAt<5>(x, width, out);
    case 6: return FormatFixedDirectAt<6>(x, width, out);
    case 7: return FormatFixedDirectAt<7>(x, width, out);
    case 8: return FormatFixedDirectAt<8>(x, width, out);
    case 9: return FormatFixedDirectAt<9>(x, width, out);
    // Outside 1 to 9 there is no case; 0 tells the caller to format x another way.
    default: return 0;
  }
}

}  // namespace kelvane
