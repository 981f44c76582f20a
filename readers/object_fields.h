#pragma once
// What --where may ask of an object: the quantities of its element set, by the words an
// expression names them with, and the fields of one input line that a reader fills for
// the expression.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvane::where {

// The quantities an expression compares, each in the units of the input.
enum class Quantity : std::uint8_t {
  kH,       // absolute magnitude
  kG,       // slope parameter
  ka,       // semimajor axis, AU
  ke,       // eccentricity
  ki,       // inclination, degrees
  kq,       // perihelion distance, AU
  kQ,       // aphelion distance, AU; for e < 1 only
  kP,       // period, years: a^1.5; for e < 1 only
  kM,       // mean anomaly, degrees
  kPeri,    // argument of perihelion, degrees
  kNode,    // longitude of the ascending node, degrees
  kn,       // mean daily motion, degrees per day
  kEpoch,   // epoch of osculation, Julian Date
  kU,       // uncertainty parameter, 0-9
  kObs,     // number of observations
  kOpp,     // number of oppositions
  kNumber,  // permanent number; a comet's periodic number
  kFlags,   // the database's hex flags (columns 162-165), as a number; no word names it
  kCount
};

inline constexpr std::size_t kQuantities = static_cast<std::size_t>(Quantity::kCount);

// The word of each quantity in an expression, case-sensitive, at its index; kFlags has none.
inline constexpr std::array<std::string_view, kQuantities> kQuantityWords = {
    "H", "G", "a", "e", "i", "q", "Q", "P", "M", "peri", "node", "n", "epoch", "U", "obs",
    "opp", "number", ""};

// A set of quantities, a bit each.
using QuantitySet = std::uint32_t;
static_assert(kQuantities <= 32);

constexpr QuantitySet Bit(Quantity q) { return QuantitySet{1} << static_cast<unsigned>(q); }

// The size and shape of the orbit: a reader fills e and whichever of a and q its input
// gives, and DeriveOrbitSize the others.
inline constexpr QuantitySet kOrbitSize =
    Bit(Quantity::ka) | Bit(Quantity::ke) | Bit(Quantity::kq) | Bit(Quantity::kQ) |
    Bit(Quantity::kP);

// The database's flags that class words test (columns 162-165, hexadecimal). The low six
// bits (an orbit type) and 0x2000 are not used: their meaning differs between editions of
// the MPC's description.
inline constexpr std::uint32_t kNeoFlag = 0x0800;        // near-Earth object
inline constexpr std::uint32_t kKmNeoFlag = 0x1000;      // near-Earth object of 1 km or more
inline constexpr std::uint32_t kCriticalFlag = 0x4000;   // numbered object on the critical list
inline constexpr std::uint32_t kHazardousFlag = 0x8000;  // potentially hazardous object

// The fields of one input line, each present or missing.
struct ObjectFields {
  bool comet = false;  // a line of the comet file; else of the orbit database
  QuantitySet present = 0;
  std::array<double, kQuantities> values{};

  void Set(Quantity q, double value) {
    values[static_cast<std::size_t>(q)] = value;
    present |= Bit(q);
  }
  bool Has(Quantity q) const { return (present & Bit(q)) != 0; }
  // The value of q; meaningful only when Has(q).
  double Value(Quantity q) const { return values[static_cast<std::size_t>(q)]; }
};

// Completes the orbit's size from e and a or q: q = a (1 - e) where only a is given, a =
// q / (1 - e) where only q is (for e < 1), and for e < 1 the aphelion distance Q = a (1 +
// e) and the period P = a^1.5 years. What cannot be formed stays missing.
void DeriveOrbitSize(ObjectFields& fields);

}  // namespace kelvane::where
