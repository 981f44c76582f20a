// Writes a synthetic MPC orbit database of the given number of orbit lines to standard
// output, in the MPC's export layout: the 43-line header, the numbered objects, an empty
// line, then the objects with provisional designations. Every column is filled; lines
// end with LF, as in the MPC's own edition. The same count always gives the same bytes.
//
// Usage: make_mpcorb [LINES [EDITION]]   (default 1500000 lines, edition 0)
//
// A later EDITION is a later day's database: the same objects under the same
// designations, every orbit moved on by that many days and every object observed a few
// more times, so that each ELM line differs from edition 0's; most keep their length, some
// grow by a digit, and one in a thousand (an orbit redone from fewer observations) shrinks.
//
// Designations come in today's packed forms: numbers 1..99999 as five digits, 100000 to
// 619999 as a letter A-Z, a-z and four digits, from 620000 on as "~" and four base-62
// characters; provisional designations with cycle counts up to 619, lower-case cycle
// letters from 360 on.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii.h"

namespace {

constexpr std::string_view kHeader[] = {
    "MINOR PLANET CENTER ORBIT DATABASE (MPCORB)",
    "",
    "This file contains published orbital elements for all numbered and unnumbered",
    "multi-opposition minor planets for which it is possible to make reasonable",
    "predictions.  It also includes published elements for recent one-opposition",
    "minor planets and is intended to be complete through the last issued Daily",
    "Orbit Update MPEC.  As such it is intended to be of interest primarily",
    "to astrometric observers.",
    "",
    "   Software programs may include this datafile amongst their datasets, as",
    "   long as this header is included (it is acceptable if it is contained",
    "   in a file separate from the actual data) and that proper attribution",
    "   to the Minor Planet Center is given.  Credit to the individual orbit",
    "   computers is implicit by the inclusion of a reference and the name of",
    "   the orbit computer on each orbit record.  Information on how to obtain",
    "   updated copies of the datafile must also be included.",
    "",
    "   The work of the individual astrometric observers, without whom none of",
    "   the work of the Minor Planet Center would be possible, is gratefully",
    "   acknowledged.  Credit to the individual observers is implicit by the",
    "   inclusion of the reference to the publication of their observations in",
    "   all data sets distributed by the Minor Planet Center.",
    "",
    "New versions of this file, updated on a daily basis, will be available at:",
    "",
    "          https://www.minorplanetcenter.org/iau/MPCORB/MPCORB.DAT",
    "",
    "The elements contained within MPCORB are divided into three sections,",
    "separated by blank lines.  The first section contains the numbered objects,",
    "the second section contains the unnumbered objects with perturbed orbit",
    "solutions and the third contains the recent 1-opposition objects with",
    "unperturbed orbit solutions.  Each object's elements are stored on a single",
    "line, the format of which is described at:",
    "",
    "          http://www.minorplanetcenter.org/iau/info/MPOrbitFormat.html",
    "",
    "If you find a problem with any data herein, please contact mpc@cfa.harvard.edu.",
    "",
    "A brief header is given below:",
    "",
    "Des'n     H     G   Epoch     M        Peri.      Node       Incl.       e            n"
    "           a        Reference #Obs #Opp    Arc    rms  Perts   Computer",
    "",
    "----------------------------------------------------------------------------------------"
    "------------------------------------------------------------------------",
};
static_assert(std::size(kHeader) == 43);

constexpr std::size_t kLineLength = 202;
// Numbered objects go up to about 800000 in today's database; spreading the sample over
// that range gives every packed number form at any size.
constexpr std::uint32_t kHighestNumber = 800000;
// Share of the lines with numbered objects, percent.
constexpr std::uint64_t kNumberedPercent = 55;

constexpr char kBase62[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Half-month letters: A-Y without I; order letters: A-Z without I.
constexpr char kHalfMonth[] = "ABCDEFGHJKLMNOPQRSTUVWXY";
constexpr char kOrderLetter[] = "ABCDEFGHJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kSyllables[] = {"ka", "ro", "mi", "len", "tor", "va", "shi", "der",
                                           "an", "bel", "qu", "is", "zon", "pe", "ul", "dra"};

// A small deterministic generator (64-bit LCG, high bits taken).
class Random {
 public:
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * (Next() / 2147483648.0); }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t state_ = 0x853c49e6748fea9bull;
};

class Line {
 public:
  Line() { chars_.fill(' '); }

  // Puts text left-aligned from 1-based column first.
  void Left(std::size_t first, std::string_view text) {
    std::memcpy(chars_.data() + first - 1, text.data(), text.size());
  }
  // Puts text right-aligned so that it ends in 1-based column last.
  void Right(std::size_t last, std::string_view text) {
    std::memcpy(chars_.data() + last - text.size(), text.data(), text.size());
  }
  // A number with the given decimals, right-aligned to end in column last.
  void Fixed(std::size_t last, double value, int decimals) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    Right(last, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  void Integer(std::size_t last, long value) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    Right(last, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  std::string_view view() const { return {chars_.data(), chars_.size()}; }

 private:
  std::array<char, kLineLength> chars_;
};

std::string PackedNumber(std::uint32_t number) {
  char p[6] = {};
  if (number < 620000) {
    std::uint32_t low = number % 10000;
    p[0] = kBase62[number / 10000];
    for (int k = 4; k >= 1; --k, low /= 10) p[k] = static_cast<char>('0' + low % 10);
  } else {
    std::uint32_t rest = number - 620000;
    p[0] = '~';
    for (int k = 4; k >= 1; --k, rest /= 62) p[k] = kBase62[rest % 62];
  }
  return std::string(p, 5);
}

struct Provisional {
  std::string packed;    // K15Xb3A
  std::string readable;  // 2015 XA373
};

// Number of distinct provisional designations made below: cycles 0..619, 25 order
// letters, 24 half-months, 36 years.
constexpr std::uint64_t kProvisionalCount = 620ull * 25 * 24 * 36;

// The k-th provisional designation; distinct k below kProvisionalCount give distinct
// designations.
Provisional ProvisionalDesignation(std::uint64_t k) {
  k %= kProvisionalCount;
  std::uint32_t cycle = static_cast<std::uint32_t>(k % 620);
  k /= 620;
  char order = kOrderLetter[k % 25];
  k /= 25;
  char half_month = kHalfMonth[k % 24];
  k /= 24;
  int year = 1990 + static_cast<int>(k % 36);

  Provisional d;
  d.packed = {year < 2000 ? 'J' : 'K', static_cast<char>('0' + year / 10 % 10),
              static_cast<char>('0' + year % 10), half_month, kBase62[cycle / 10],
              static_cast<char>('0' + cycle % 10), order};
  d.readable = std::to_string(year) + ' ' + half_month + order;
  if (cycle > 0) d.readable += std::to_string(cycle);
  return d;
}

std::string ObjectName(Random& random) {
  std::string name;
  for (int s = 0, n = 2 + static_cast<int>(random.Below(3)); s < n; ++s) {
    name += kSyllables[random.Below(std::size(kSyllables))];
  }
  name[0] = kelvane::ToUpper(name[0]);
  return name;
}

std::string Hex4(std::uint32_t v) {
  constexpr char kHex[] = "0123456789abcdef";
  return {kHex[v >> 12 & 15], kHex[v >> 8 & 15], kHex[v >> 4 & 15], kHex[v & 15]};
}

// Days after edition 0 of the database being written, and its orbit lines so far.
std::uint64_t g_edition = 0;
std::uint64_t g_orbits = 0;

// Fills the columns from H to the date of the last observation. Every edition draws the
// same numbers, so that only the edition's own changes differ.
void FillOrbit(Line& line, Random& random, bool one_opposition) {
  const std::uint64_t orbit = g_orbits++;
  double H = random.Uniform(3.0, 21.9);
  if (random.Below(5) == 0) {
    line.Fixed(12, std::round(H * 10) / 10, 1);  // "12.8 ": one decimal, blank in column 13
  } else {
    line.Fixed(13, H, 2);
  }
  line.Fixed(19, random.Below(20) == 0 ? random.Uniform(-0.2, 0.6) : 0.15, 2);
  // Nearly all orbits share the database's epoch; recent one-opposition ones often not.
  line.Left(21, one_opposition && random.Below(3) == 0 ? "K2547" : "K2555");

  double a = random.Uniform(1.3, 5.4);
  const double n = 0.9856076686 / (a * std::sqrt(a));  // degrees per day
  const double days = static_cast<double>(g_edition);
  line.Fixed(35, std::fmod(random.Uniform(0, 360) + n * days, 360), 5);
  line.Fixed(46, random.Uniform(0, 360), 5);
  line.Fixed(57, random.Uniform(0, 360), 5);
  line.Fixed(68, random.Uniform(0, 35), 5);
  line.Fixed(79, random.Uniform(0, 0.45) + 1e-7 * days, 7);
  line.Fixed(91, n, 8);
  line.Fixed(103, a, 7);

  line.Integer(106, random.Below(10));
  line.Left(108, "E2025-A" + std::to_string(10 + random.Below(90)));
  std::uint64_t observations = 5 + random.Below(9000) + g_edition * (1 + orbit % 3);
  if (g_edition > 0 && orbit % 1000 == 999) observations = observations / 10 + 1;
  line.Integer(122, static_cast<long>(observations));
  if (one_opposition) {
    line.Integer(126, 1);
    line.Integer(131, 1 + random.Below(200));
    line.Left(133, "days");
  } else {
    int first = 1900 + static_cast<int>(random.Below(120));
    line.Integer(126, 2 + random.Below(30));
    line.Integer(131, first);
    line.Left(132, "-");
    line.Integer(136, 2025);
  }
  line.Fixed(141, random.Uniform(0.1, 0.99), 2);
  line.Left(143, "M-v");
  line.Left(147, "3Ek");
  line.Left(151, "MPCLINUX");
  line.Left(162, Hex4(random.Below(65536) & 0x3c3f));
  line.Integer(202, 20240000 + 100 * (1 + random.Below(12)) + 1 + random.Below(28));
}

class Output {
 public:
  ~Output() { Flush(); }
  void Put(std::string_view text) {
    if (buffer_.size() + text.size() > kSize) Flush();
    buffer_.append(text);
  }
  void Flush() {
    const char* p = buffer_.data();
    std::size_t left = buffer_.size();
    while (left > 0) {
      ssize_t n = ::write(1, p, left);
      if (n <= 0) std::exit(1);
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    buffer_.clear();
  }

 private:
  static constexpr std::size_t kSize = 1 << 20;
  std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t lines = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1500000;
  g_edition = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  std::uint64_t numbered = lines * kNumberedPercent / 100;
  std::uint64_t provisional = lines - numbered;

  Output out;
  for (std::string_view h : kHeader) {
    out.Put(h);
    out.Put("\n");
  }

  Random random;
  const std::uint64_t span = std::max<std::uint64_t>(kHighestNumber, numbered);
  for (std::uint64_t k = 0; k < numbered; ++k) {
    // Strictly increasing, so every number occurs once.
    std::uint32_t number = static_cast<std::uint32_t>(1 + k * span / numbered);
    Line line;
    line.Left(1, PackedNumber(number));
    FillOrbit(line, random, false);
    // The number in parentheses ends in column 174; then the name or the designation.
    std::string label = random.Below(3) == 0 ? ObjectName(random)
                                             : ProvisionalDesignation(random.Next()).readable;
    std::string number_text = std::to_string(number);
    number_text.insert(number_text.begin(), '(');
    number_text.push_back(')');
    line.Right(174, number_text);
    line.Left(176, label.substr(0, 19));
    out.Put(line.view());
    out.Put("\n");
  }

  out.Put("\n");
  for (std::uint64_t k = 0; k < provisional; ++k) {
    // A prime stride (coprime to the designation count, so no two lines share one)
    // spreads the sample over years and cycles.
    Provisional d = ProvisionalDesignation(k * 7919 % kProvisionalCount);
    Line line;
    line.Left(1, d.packed);
    FillOrbit(line, random, k >= provisional * 3 / 4);
    line.Left(167, d.readable);
    out.Put(line.view());
    out.Put("\n");
  }
  return 0;
}
