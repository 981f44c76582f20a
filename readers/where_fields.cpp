/*
 * Reads the cut columns of one database or comet line into an ObjectFields, guided by the
 * quantities in needs. Plain numbers go through a table per format and FillNumbers, while
 * quantities with their own rules for blanks, digits or encoding are handled one by one in the two
 * public functions. A number that cannot be read leaves its quantity unset, and a comparison on it
 * is then false. DeriveOrbitSize runs last in both, since it computes from the a, q and e filled
 * before it.
 */
#include "readers/where_fields.h"

#include <cstdint>
#include <optional>

#include "calendar/julian_date.h"
#include "readers/derived_elements.h"
#include "elements/designation_text.h"
#include "readers/fixed_columns.h"
#include "text/routines.h"

namespace kelvane {

namespace {

using where::Bit;
using where::ObjectFields;
using where::Quantity;
using where::QuantitySet;

// Which field of a format's table gives a quantity as its number, in the input's units.
template <typename Field>
struct NumberOf {
  Quantity quantity;
  Field field;
};

// H and G are left out because a 0 counts as missing for them in this format, a rule FillMagnitude
// applies. The comet table lists them, so a 0 that is read there is kept.
constexpr NumberOf<mpcorb::Field> kDatabaseNumbers[] = {
    {Quantity::kM, mpcorb::Field::kMeanAnomaly},
    {Quantity::kPeri, mpcorb::Field::kPerihelionArgument},
    {Quantity::kNode, mpcorb::Field::kNode},
    {Quantity::ki, mpcorb::Field::kInclination},
    {Quantity::ke, mpcorb::Field::kEccentricity},
    {Quantity::kn, mpcorb::Field::kMeanDailyMotion},
    {Quantity::ka, mpcorb::Field::kSemimajorAxis},
    {Quantity::kObs, mpcorb::Field::kObservations},
    {Quantity::kOpp, mpcorb::Field::kOppositions},
};

constexpr NumberOf<cometels::Field> kCometNumbers[] = {
    {Quantity::kH, cometels::Field::kAbsoluteMagnitude},
    {Quantity::kG, cometels::Field::kSlopeParameter},
    {Quantity::kq, cometels::Field::kPerihelionDistance},
    {Quantity::ke, cometels::Field::kEccentricity},
    {Quantity::kPeri, cometels::Field::kPerihelionArgument},
    {Quantity::kNode, cometels::Field::kNode},
    {Quantity::ki, cometels::Field::kInclination},
};

template <typename Field, std::size_t N, std::size_t M>
void FillNumbers(const std::array<std::string_view, N>& texts,
                 const NumberOf<Field> (&numbers)[M], QuantitySet needs, ObjectFields& fields) {
  for (const NumberOf<Field>& n : numbers) {
    double value = 0;
    // The needs test stands first, so an unwanted column is not parsed at all.
    if ((needs & Bit(n.quantity)) != 0 &&
        fixed_columns::ReadNumber(fixed_columns::Text(texts, n.field), value)) {
      fields.Set(n.quantity, value);
    }
  }
}

// A magnitude parameter that the database reader replaces by its default when it is
// blank, refused or 0: missing then.
void FillMagnitude(std::string_view text, Quantity quantity, ObjectFields& fields) {
  double value = 0;
  if (fixed_columns::ReadNumber(text, value) && value != 0) fields.Set(quantity, value);
}

// The value of one to four hexadecimal digits, blanks around them allowed.
std::optional<std::uint32_t> HexValue(std::string_view text) {
  text = Trim(text);
  // Blank text is reported as missing, not as the value 0.
  if (text.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                             : -1;
    // One bad character refuses the whole text, so flags are never set from only part of it.
    if (digit < 0) return std::nullopt;
    // Each digit shifts the earlier ones up by four bits: "1803" runs 1, 24, 384, 6147.
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

bool Needs(QuantitySet needs, Quantity q) { return (needs & Bit(q)) != 0; }

}  // namespace

void FillDatabaseFields(const DatabaseTexts& texts, std::string_view packed, QuantitySet needs,
                        ObjectFields& fields) {
  using mpcorb::Field;
  using fixed_columns::Text;
  // Starts from an empty object, so a value from an earlier line cannot survive where this line
  // has none.
  fields = ObjectFields{};
  FillNumbers(texts, kDatabaseNumbers, needs, fields);
  if (Needs(needs, Quantity::kH)) {
    FillMagnitude(Text(texts, Field::kAbsoluteMagnitude), Quantity::kH, fields);
  }
  if (Needs(needs, Quantity::kG)) {
    FillMagnitude(Text(texts, Field::kSlopeParameter), Quantity::kG, fields);
  }
  if (Needs(needs, Quantity::kEpoch)) {
    fields.Set(Quantity::kEpoch, DatabaseEpoch(Text(texts, Field::kEpoch)));
  }
  // Only a single decimal digit is taken, and its distance from '0' is the value. Letters and
  // blanks leave U unset, so a comparison on it is false.
  if (const std::string_view U = Text(texts, Field::kUncertainty);
      Needs(needs, Quantity::kU) && U.size() == 1 && U[0] >= '0' && U[0] <= '9') {
    fields.Set(Quantity::kU, U[0] - '0');
  }
  if (Needs(needs, Quantity::kNumber)) {
    // The class "numbered" tests only whether this quantity is present, so it must stay unset when
    // no number is unpacked.
    if (const std::optional<std::uint32_t> number = UnpackedNumber(packed)) {
      fields.Set(Quantity::kNumber, *number);
    }
  }
  if (Needs(needs, Quantity::kFlags)) {
    if (const std::optional<std::uint32_t> flags = HexValue(Text(texts, Field::kFlags))) {
      fields.Set(Quantity::kFlags, *flags);
    }
  }
  where::DeriveOrbitSize(fields);
}

void FillCometFields(const CometTexts& texts, std::string_view line, QuantitySet needs,
                     ObjectFields& fields) {
  using cometels::Field;
  using fixed_columns::NumberOr0;
  using fixed_columns::Text;
  fields = ObjectFields{};
  // Has to follow the reset, which would clear it. It is set whatever needs holds, because the
  // classes comet and minor-planet ask for no quantity.
  fields.comet = true;
  FillNumbers(texts, kCometNumbers, needs, fields);
  if (Needs(needs, Quantity::kEpoch)) {
    const std::string_view year = Text(texts, Field::kEpochYear);
    const std::string_view month = Text(texts, Field::kEpochMonth);
    const std::string_view day = Text(texts, Field::kEpochDay);
    // One part that is not blank is enough to set the epoch.
    if (!Trim(year).empty() || !Trim(month).empty() || !Trim(day).empty()) {
      fields.Set(Quantity::kEpoch, JulianDate(static_cast<float>(NumberOr0(year)),
                                              static_cast<float>(NumberOr0(month)),
                                              static_cast<float>(NumberOr0(day)), 0, 0));
    }
  }
  if (Needs(needs, Quantity::kNumber)) {
    double number = 0;
    // A line shorter than four characters just gives a shorter text here, since substr cuts the
    // count to what is there.
    const std::string_view digits = line.substr(0, 4);
    // Requiring digits alone rejects blanks, signs and decimal points before conversion. "0001"
    // gives 1, while "0000" fails the test above 0 and leaves the comet without a number.
    if (digits.find_first_not_of("0123456789") == std::string_view::npos &&
        fixed_columns::ReadNumber(digits, number) && number > 0) {
      fields.Set(Quantity::kNumber, number);
    }
  }
  where::DeriveOrbitSize(fields);
}

}  // namespace kelvane
