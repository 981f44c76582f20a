#include "elements/designation_text.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

namespace {

// The value of a base-62 digit, or -1.
int Base62(char c) {
  if (IsDigit(c)) return c - '0';
  if (IsUpper(c)) return c - 'A' + 10;
  if (IsLower(c)) return c - 'a' + 36;
  return -1;
}

// The first number the packed forms cannot hold: "~zzzz" is 620000 + 62^4 - 1.
constexpr std::uint32_t kBeyondPacked = 620000 + 62u * 62 * 62 * 62;

// Length of a numbered comet's designation at the start of text, "1P" or "332P-A":
// digits, the orbit type letter, optionally "-" and fragment letters; 0 when none.
std::size_t NumberedCometLength(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && IsDigit(text[k])) ++k;
  if (k == 0 || k >= text.size() || !IsUpper(text[k])) return 0;
  ++k;
  if (k < text.size() && text[k] == '-') {
    std::size_t letters = ++k;
    while (k < text.size() && IsUpper(text[k])) ++k;
    if (k == letters) return 0;
  }
  return k;
}

// Whether designation starts with an orbit type letter and "/", as "C/1995 O1".
bool HasOrbitTypePrefix(std::string_view designation) {
  return designation.size() > 2 && designation[1] == '/' &&
         std::string_view("ACDIPX").find(designation[0]) != std::string_view::npos;
}

// A provisional designation's half-month letter (A-Y) or second letter (A-Z), never I.
bool IsDesignationLetter(char c, char last) { return c >= 'A' && c <= last && c != 'I'; }

// The base-62 digit of value, [0, 61].
char Base62Digit(std::uint32_t value) {
  constexpr std::string_view kDigits =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  return kDigits[value];
}

// Appends value as count base-62 digits, the highest first.
template <std::size_t N>
void AppendBase62(ShortString<N>& text, std::uint32_t value, int count) {
  char digits[4];
  for (int k = count - 1; k >= 0; --k) {
    digits[k] = Base62Digit(value % 62);
    value /= 62;
  }
  text.append(std::string_view(digits, static_cast<std::size_t>(count)));
}

// The value of four base-62 digits, or none.
std::optional<std::uint32_t> Base62Value(std::string_view four) {
  std::uint32_t value = 0;
  for (char c : four) {
    const int digit = Base62(c);
    if (digit < 0) return std::nullopt;
    value = value * 62 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// The orbit types a comet designation takes before its "/".
constexpr std::string_view kOrbitTypes = "ACDIPX";

// The second letters in the order the extended form counts them: A 0 ... Z 24, no I.
constexpr std::string_view kSecondLetters = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
constexpr auto kLettersPerCycle = static_cast<std::uint32_t>(kSecondLetters.size());
static_assert(kLettersPerCycle == 25);

// The old provisional form counts cycles with two characters, a base-62 tens digit and a
// digit: 0 to 619. The extended form takes over from 620.
constexpr std::uint32_t kFirstExtendedCycle = 620;
constexpr std::uint32_t kLastExtendedCycle =
    kFirstExtendedCycle + (62u * 62 * 62 * 62 - 1) / kLettersPerCycle;
static_assert(kLastExtendedCycle == 591673);  // "_QCzzzz", 2026 CL591673
// The extended form's year is 2000 plus a base-62 digit.
constexpr int kFirstExtendedYear = 2000;
constexpr int kLastExtendedYear = kFirstExtendedYear + 61;
// The old forms' century letters I, J, K are 18, 19, 20 as base-62 digits.
constexpr int kFirstPackedYear = 1800;
constexpr int kLastPackedYear = 2099;
// Designations of earlier years are printed with "A" for the millennium: A899 CA.
constexpr int kFirstFullYear = 1925;

// The value of text as decimal digits (1 to 9 of them), or -1.
long DecimalValue(std::string_view text) {
  if (text.empty() || text.size() > 9) return -1;
  long value = 0;
  for (char c : text) {
    if (!IsDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// A count written as the MPC writes it: digits without a leading zero, or -1.
long CountValue(std::string_view text) {
  return text.starts_with('0') ? -1 : DecimalValue(text);
}

template <std::size_t N>
void AppendNumber(ShortString<N>& text, std::uint32_t value) {
  char digits[12];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, value);
  text.append(std::string_view(digits, static_cast<std::size_t>(written.ptr - digits)));
}

// A provisional designation: of a minor planet "2007 TA418" (second letter and cycle), of
// a comet "1994 P1-B" (number and fragment letter, no second letter).
struct Provisional {
  int year = 0;
  char half_month = 0;
  char second = 0;          // 'A'-'Z' in the minor-planet form; 0 in the comet form
  std::uint32_t count = 0;  // the cycle, or the comet's number within the half-month
  char fragment = 0;        // comet form: 'A'-'Z', or 0 for none
};

// "_QC0000": "_", year - 2000, half-month letter, (cycle - 620) x 25 + second letter.
std::optional<Provisional> UnpackExtended(std::string_view packed) {
  const int year = Base62(packed[1]);
  const std::optional<std::uint32_t> value = Base62Value(packed.substr(3));
  if (year < 0 || !IsDesignationLetter(packed[2], 'Y') || !value) return std::nullopt;
  Provisional p;
  p.year = kFirstExtendedYear + year;
  p.half_month = packed[2];
  p.second = kSecondLetters[*value % kLettersPerCycle];
  p.count = kFirstExtendedCycle + *value / kLettersPerCycle;
  return p;
}

// "K07Tf8A" (minor-planet form), "J95A010", "J94P01b" (comet form): century letter, two
// year digits, half-month letter, count as a base-62 tens digit and a digit, then the
// second letter, or "0" or a fragment letter in lower case.
// Also the extended form, "_QC0000".
std::optional<Provisional> UnpackProvisional(std::string_view packed) {
  if (packed.size() != 7) return std::nullopt;
  if (packed[0] == '_') return UnpackExtended(packed);
  const int century = Base62(packed[0]);
  if (century < 18 || century > 20 || !IsDigit(packed[1]) || !IsDigit(packed[2]) ||
      !IsDesignationLetter(packed[3], 'Y') || Base62(packed[4]) < 0 || !IsDigit(packed[5])) {
    return std::nullopt;
  }
  Provisional p;
  p.year = century * 100 + (packed[1] - '0') * 10 + (packed[2] - '0');
  p.half_month = packed[3];
  p.count = static_cast<std::uint32_t>(Base62(packed[4]) * 10 + (packed[5] - '0'));  // [0, 619]
  const char last = packed[6];
  if (IsDesignationLetter(last, 'Z')) {
    p.second = last;
    return p;
  }
  // A comet is numbered from 1 within its half-month.
  if ((last != '0' && !IsLower(last)) || p.count == 0) return std::nullopt;
  if (IsLower(last)) p.fragment = ToUpper(last);
  return p;
}

// The packed form of p: the old one up to cycle 619, the extended one from 620.
std::optional<DesignationText> PackProvisional(const Provisional& p) {
  DesignationText packed;
  if (p.count < kFirstExtendedCycle) {
    if (p.year < kFirstPackedYear || p.year > kLastPackedYear) return std::nullopt;
    packed.push_back(Base62Digit(static_cast<std::uint32_t>(p.year / 100)));
    packed.push_back(static_cast<char>('0' + p.year / 10 % 10));
    packed.push_back(static_cast<char>('0' + p.year % 10));
    packed.push_back(p.half_month);
    packed.push_back(Base62Digit(p.count / 10));
    packed.push_back(static_cast<char>('0' + p.count % 10));
    if (p.second != 0) {
      packed.push_back(p.second);
    } else {
      packed.push_back(p.fragment != 0 ? static_cast<char>(p.fragment - 'A' + 'a') : '0');
    }
    return packed;
  }
  // The extended form holds the minor-planet form only.
  if (p.second == 0 || p.count > kLastExtendedCycle || p.year < kFirstExtendedYear ||
      p.year > kLastExtendedYear) {
    return std::nullopt;
  }
  packed.push_back('_');
  packed.push_back(Base62Digit(static_cast<std::uint32_t>(p.year - kFirstExtendedYear)));
  packed.push_back(p.half_month);
  AppendBase62(packed,
               (p.count - kFirstExtendedCycle) * kLettersPerCycle +
                   static_cast<std::uint32_t>(kSecondLetters.find(p.second)),
               4);
  return packed;
}

// "2007 TA418", "A899 CA", "1994 P1-B"; as a file name the year in four digits and no
// blank, "2007TA418", "1899CA".
template <std::size_t N>
void AppendProvisional(const Provisional& p, bool file_name, ShortString<N>& text) {
  if (!file_name && p.year < kFirstFullYear) {
    text.push_back('A');
    AppendNumber(text, static_cast<std::uint32_t>(p.year % 1000));  // [800, 924]
  } else {
    AppendNumber(text, static_cast<std::uint32_t>(p.year));
  }
  if (!file_name) text.push_back(' ');
  text.push_back(p.half_month);
  if (p.second != 0) {
    text.push_back(p.second);
    if (p.count > 0) AppendNumber(text, p.count);
    return;
  }
  AppendNumber(text, p.count);
  if (p.fragment != 0) {
    text.push_back('-');
    text.push_back(p.fragment);
  }
}

// "2007 TA418" (also "2007TA418", "A899 CA", "1899 CA"), "1994 P1-B": a year, an
// optional blank, the half-month letter, then a second letter and a cycle, or a comet's
// number and an optional fragment.
std::optional<Provisional> ReadProvisional(std::string_view text) {
  Provisional p;
  if (text.size() < 5) return std::nullopt;
  const long year = text[0] == 'A' ? DecimalValue(text.substr(1, 3)) : DecimalValue(text.substr(0, 4));
  if (text[0] == 'A') {
    if (year < 0 || 1000 + year >= kFirstFullYear) return std::nullopt;
    p.year = static_cast<int>(1000 + year);
  } else {
    if (year < 0) return std::nullopt;
    p.year = static_cast<int>(year);
  }
  text.remove_prefix(4);
  if (text.starts_with(' ')) text.remove_prefix(1);
  if (text.empty() || !IsDesignationLetter(text[0], 'Y')) return std::nullopt;
  p.half_month = text[0];
  text.remove_prefix(1);
  if (!text.empty() && IsDesignationLetter(text[0], 'Z')) {
    p.second = text[0];
    text.remove_prefix(1);
    if (text.empty()) return p;
    const long cycle = CountValue(text);
    if (cycle <= 0) return std::nullopt;
    p.count = static_cast<std::uint32_t>(cycle);
    return p;
  }
  if (text.size() >= 2 && text[text.size() - 2] == '-' && IsUpper(text.back())) {
    p.fragment = text.back();
    text.remove_suffix(2);
  }
  const long number = CountValue(text);
  if (number <= 0) return std::nullopt;
  p.count = static_cast<std::uint32_t>(number);
  return p;
}

// The surveys of the 1960s and 1970s: the packed prefix and the letters the MPC prints.
constexpr std::string_view kSurveys[][2] = {
    {"PLS", "P-L"}, {"T1S", "T-1"}, {"T2S", "T-2"}, {"T3S", "T-3"}};

// "PLS2040", "T1S3138": the survey and four digits, as "2040 P-L" or, as a file name,
// "2040P-L". False for any other text.
template <std::size_t N>
bool AppendSurvey(std::string_view packed, bool file_name, ShortString<N>& text) {
  if (packed.size() != 7 || DecimalValue(packed.substr(3)) < 0) return false;
  for (const auto& survey : kSurveys) {
    if (packed.starts_with(survey[0])) {
      text.append(packed.substr(3));
      if (!file_name) text.push_back(' ');
      text.append(survey[1]);
      return true;
    }
  }
  return false;
}

// "2040 P-L" (also "2040P-L") as "PLS2040".
std::optional<DesignationText> PackSurvey(std::string_view text) {
  if (text.size() < 7 || DecimalValue(text.substr(0, 4)) < 0) return std::nullopt;
  std::string_view survey = text.substr(4);
  if (survey.starts_with(' ')) survey.remove_prefix(1);
  for (const auto& known : kSurveys) {
    if (survey == known[1]) {
      DesignationText packed(known[0]);
      packed.append(text.substr(0, 4));
      return packed;
    }
  }
  return std::nullopt;
}

// The first number of the "~" form.
constexpr std::uint32_t kFirstTildeNumber = 620000;

// A minor planet's packed number: five digits, a letter for the ten thousands from
// 100000, "~" and four base-62 digits from 620000.
std::optional<DesignationText> PackNumber(std::uint32_t number) {
  DesignationText packed;
  if (number >= kFirstTildeNumber) {
    packed.push_back('~');
    AppendBase62(packed, number - kFirstTildeNumber, 4);
    return packed;
  }
  packed.push_back(Base62Digit(number / 10000));
  for (std::uint32_t place = 1000; place > 0; place /= 10) {
    packed.push_back(static_cast<char>('0' + number / place % 10));
  }
  return packed;
}

// A numbered comet in the comet file's columns 1-12 without blanks: four digits, the
// orbit type, and one or two fragment letters in lower case ("0041P", "0073Pbt").
bool IsPackedNumberedComet(std::string_view packed) {
  if (packed.size() < 5 || packed.size() > 7 || DecimalValue(packed.substr(0, 4)) <= 0 ||
      kOrbitTypes.find(packed[4]) == std::string_view::npos) {
    return false;
  }
  return std::all_of(packed.begin() + 5, packed.end(), IsLower);
}

// "41P", "73P-BT" as "0041P", "0073Pbt"; none for more than four digits or two letters.
std::optional<DesignationText> PackNumberedComet(std::string_view readable) {
  std::size_t digits = 0;
  while (IsDigit(readable[digits])) ++digits;
  const long number = DecimalValue(readable.substr(0, digits));
  const std::string_view fragment =
      readable.size() > digits + 1 ? readable.substr(digits + 2) : std::string_view();
  if (digits > 4 || number <= 0 || fragment.size() > 2) return std::nullopt;
  DesignationText packed;
  for (long place = 1000; place > 0; place /= 10) {
    packed.push_back(static_cast<char>('0' + number / place % 10));
  }
  packed.push_back(readable[digits]);
  for (char c : fragment) packed.push_back(static_cast<char>(c - 'A' + 'a'));
  return packed;
}

}  // namespace

std::optional<DesignationText> ReadableDesignation(std::string_view packed) {
  DesignationText text;
  if (std::optional<std::uint32_t> number = UnpackedNumber(packed)) {
    AppendNumber(text, *number);
    return text;
  }
  if (AppendSurvey(packed, false, text)) return text;
  if (std::optional<Provisional> p = UnpackProvisional(packed)) {
    AppendProvisional(*p, false, text);
    return text;
  }
  if (IsPackedNumberedComet(packed)) {
    AppendNumber(text, static_cast<std::uint32_t>(DecimalValue(packed.substr(0, 4))));
    text.push_back(packed[4]);
    if (packed.size() > 5) text.push_back('-');
    for (char c : packed.substr(5)) text.push_back(ToUpper(c));
    return text;
  }
  if (packed.size() == 8 && kOrbitTypes.find(packed[0]) != std::string_view::npos) {
    if (std::optional<Provisional> p = UnpackProvisional(packed.substr(1))) {
      text.push_back(packed[0]);
      text.push_back('/');
      AppendProvisional(*p, false, text);
      return text;
    }
  }
  return std::nullopt;
}

std::optional<DesignationText> PackedDesignation(std::string_view readable) {
  if (std::optional<std::uint32_t> number = WrittenNumber(readable)) return PackNumber(*number);
  if (std::optional<DesignationText> survey = PackSurvey(readable)) return survey;
  if (HasOrbitTypePrefix(readable)) {
    const std::optional<Provisional> p = ReadProvisional(readable.substr(2));
    const std::optional<DesignationText> packed = p ? PackProvisional(*p) : std::nullopt;
    if (!packed) return std::nullopt;
    DesignationText with_type(readable.substr(0, 1));
    with_type.append(*packed);
    return with_type;
  }
  if (const std::size_t k = NumberedCometLength(readable); k > 0 && k == readable.size()) {
    return PackNumberedComet(readable);
  }
  const std::optional<Provisional> p = ReadProvisional(readable);
  return p ? PackProvisional(*p) : std::nullopt;
}

std::optional<ShortString<12>> UnpackedDesignation(std::string_view packed) {
  ShortString<12> name;
  if (std::optional<std::uint32_t> number = UnpackedNumber(packed)) {
    AppendNumber(name, *number);
    return name;
  }
  if (AppendSurvey(packed, true, name)) return name;
  // A comet's provisional designation names no minor planet's file.
  const std::optional<Provisional> p = UnpackProvisional(packed);
  if (!p || p->second == 0) return std::nullopt;
  AppendProvisional(*p, true, name);
  return name;
}

std::size_t NumberedCometDesignationLength(std::string_view text) {
  const std::size_t k = NumberedCometLength(text);
  return k > 0 && k < text.size() && text[k] == '/' ? k : 0;
}

char CometOrbitType(std::string_view designation) {
  if (HasOrbitTypePrefix(designation)) return designation[0];
  const std::size_t k = NumberedCometLength(designation);
  if (k == 0 || k != designation.size()) return 0;
  std::size_t digits = 0;
  while (IsDigit(designation[digits])) ++digits;
  return designation[digits];
}

std::string_view WithoutOrbitType(std::string_view designation) {
  return HasOrbitTypePrefix(designation) ? designation.substr(2) : std::string_view();
}

DesignationParts SplitDesignation(std::string_view text) {
  DesignationParts parts{text, {}, {}};
  if (text.starts_with('(')) {
    const std::size_t close = text.find(')');
    if (close != std::string_view::npos) {
      if (std::optional<std::uint32_t> n = WrittenNumber(text.substr(0, close + 1))) {
        return {text.substr(0, close + 1), WithoutBlanksAtEnds(text.substr(close + 1)), n};
      }
    }
    return parts;
  }
  if (std::size_t paren = text.find(" ("); paren != std::string_view::npos) {
    std::string_view name = text.substr(paren + 2);
    if (name.ends_with(')')) name.remove_suffix(1);
    return {WithoutBlanksAtEnds(text.substr(0, paren)), WithoutBlanksAtEnds(name), {}};
  }
  if (std::size_t n = NumberedCometDesignationLength(text); n > 0) {
    return {text.substr(0, n), text.substr(n + 1), {}};
  }
  return parts;
}

ShortString<10> ObjectName(std::string_view Line) {
  ShortString<10> name;
  int blanks = 0;
  for (char c : Line) {
    if (c == ' ') {
      if (++blanks == 2) break;
    } else {
      name.push_back(c);
      if (c == ')') break;
    }
  }
  return name;
}

std::optional<std::uint32_t> UnpackedNumber(std::string_view packed) {
  if (packed.size() != 5) return std::nullopt;
  std::uint32_t value = 0;
  if (packed[0] == '~') {
    for (char c : packed.substr(1)) {
      const int digit = Base62(c);
      if (digit < 0) return std::nullopt;
      value = value * 62 + static_cast<std::uint32_t>(digit);
    }
    return 620000 + value;
  }
  const int high = Base62(packed[0]);
  if (high < 0) return std::nullopt;
  for (char c : packed.substr(1)) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return static_cast<std::uint32_t>(high) * 10000 + value;
}

ShortString<64> UnpackedCometFileName(std::string_view designation) {
  ShortString<64> name;
  for (char c : designation) {
    if (IsUpper(c) || IsDigit(c) || c == '-') name.push_back(c);
  }
  name.append(".ELM");
  return name;
}

std::optional<std::uint32_t> WrittenNumber(std::string_view text) {
  if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
    text = text.substr(1, text.size() - 2);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (!IsDigit(c)) return std::nullopt;
  }
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value >= kBeyondPacked) {
    return std::nullopt;
  }
  return value;
}

}  // namespace kelvane
