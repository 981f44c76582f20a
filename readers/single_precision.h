#pragma once
// The store of a number into a single-precision field of the record, as the block and the
// comet readers make it.

#include <cmath>

namespace kelvane {

// Stores value into the single-precision field single, rounded to nearest. False when the
// value lies beyond the single range (the field then holds an infinity, which the caller
// must not write out).
inline bool StoreSingle(double value, float& single) {
  single = static_cast<float>(value);
  return std::isfinite(single);
}

}  // namespace kelvane
