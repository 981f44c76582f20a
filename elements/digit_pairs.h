#pragma once
// The two decimal digits of every number 0..99, "00" to "99", for writing numbers two
// digits at a time.

#include <array>

namespace kelvane {

inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> p{};
  for (int k = 0; k < 100; ++k) {
    p[2 * k] = static_cast<char>('0' + k / 10);
    p[2 * k + 1] = static_cast<char>('0' + k % 10);
  }
  return p;
}();

}  // namespace kelvane
