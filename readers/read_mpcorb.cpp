#include "readers/read_mpcorb.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "calendar/extended.h"
#include "calendar/julian_date.h"
#include "driver/error.h"
#include "elements/ephem_calc.h"
#include "readers/fixed_columns.h"
#include "readers/mpcorb_columns.h"
#include "readers/mpcorb_line.h"
#include "text/console.h"
#include "text/routines.h"
#include "text/short_string.h"
#include "text/text_file.h"

namespace kelvane {

namespace {

using fixed_columns::CutFields;
using fixed_columns::NumberOr0;
using fixed_columns::ReadNumber;
using mpcorb::Column;
using mpcorb::ColumnOf;
using mpcorb::Field;
using mpcorb::kColumns;

using FieldTexts = std::array<std::string_view, kColumns.size()>;

constexpr std::size_t kMaxDesignation = 10;

std::string_view Text(const FieldTexts& texts, Field f) {
  return texts[static_cast<std::size_t>(f)];
}

// Today's packed forms: numbers as 5 digits, from 100000 on as a letter A-Z and 4 digits,
// from 360000 on as a letter a-z and 4 digits, from 620000 on as "~" and 4 base-62
// characters; provisional designations with a cycle count of 360 and more hold a
// lower-case letter.
bool IsPackedDesignationChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '~';
}

bool IsReadableDesignationChar(char c) {
  return c == ' ' || c == '(' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

void TakePackedDesignation(std::string_view field, ShortString<kMaxDesignation>& ShortName) {
  ShortName.clear();
  for (char c : field) {
    if (!IsPackedDesignationChar(c)) break;
    ShortName.push_back(c);
  }
}

// A numbered object, "(433) Eros", gives "(433)"; a provisional one, "2011 HP", its
// designation and the blanks after it up to 10 characters.
void TakeReadableDesignation(std::string_view field, ShortString<kMaxDesignation>& Name) {
  Name.clear();
  std::size_t k = 0;
  while (k < field.size() && field[k] == ' ') ++k;
  for (; k < field.size() && !Name.full() && IsReadableDesignationChar(field[k]); ++k) {
    Name.push_back(field[k]);
  }
  if (!Name.empty() && Name.front() == '(') Name.push_back(')');
}

static_assert(ColumnOf(Field::kEpoch).last - ColumnOf(Field::kEpoch).first + 1 == 5);

// Julian Date of a packed epoch such as K205V (2020 May 31). Century letter I, J, K: 18,
// 19, 20; month letters A..C: 10..12; day letters A..V: 10..31 (ToNum's letter values).
double DecodeEpoch(std::string_view packed) {
  double year_in_century = NumberOr0(packed.substr(1, 2));
  double y = (Extended(year_in_century) + Extended(100 * int{ToNum(packed[0])})).ToDouble();
  float m = ToNum(packed[3]);
  float d = ToNum(packed[4]);
  return JulianDate(static_cast<float>(y), m, d, 0, 0);
}

double Radians(std::string_view degrees) {
  return (Extended(NumberOr0(degrees)) * C0).ToDouble();
}

std::string DesignationForMessage(std::string_view ShortName) {
  return ShortName.empty() ? std::string("the line without packed designation")
                           : std::string(ShortName);
}

std::string ColumnsForMessage(Field f) {
  const Column& c = ColumnOf(f);
  return "columns " + std::to_string(c.first) + "-" + std::to_string(c.last);
}

}  // namespace

double MpcorbLineConverter::EpochCache::JulianDateOf(std::string_view packed) {
  if (!known_ || packed != std::string_view(key_.data(), key_.size())) {
    key_.fill(' ');
    std::memcpy(key_.data(), packed.data(), std::min(packed.size(), key_.size()));
    jd_ = DecodeEpoch(std::string_view(key_.data(), key_.size()));
    known_ = true;
  }
  return jd_;
}

void MpcorbLineConverter::Convert(const LineText& Line) {
  FieldTexts texts;
  CutFields(Line, kColumns, texts);

  TakePackedDesignation(Text(texts, Field::kPackedDesignation), Elements.ShortName);
  TakeReadableDesignation(Text(texts, Field::kReadableDesignation), Elements.Name);

  ShortString<64> progress(" Reading data for ");
  progress.append(Elements.Name);
  progress.append("... ");
  console_.WriteLine(progress);

  if (!Fill(texts)) return;

  // Write right-aligns ShortName in place, so the name is taken before.
  ShortString<kMaxDesignation> FileName = Elements.ShortName;
  if (elm_to_console_) FileName.clear();
  Elements.Write(FileName, console_);
}

bool MpcorbLineConverter::Fill(const FieldTexts& texts) {
  Elements.Comet = false;
  Elements.T0 = 2000.0f;

  if (!ReadNumber(Text(texts, Field::kAbsoluteMagnitude), Elements.m0) || Elements.m0 == 0) {
    Elements.m0 = 14.0f;
  }
  if (!ReadNumber(Text(texts, Field::kSlopeParameter), Elements.kmag) || Elements.kmag == 0) {
    Elements.kmag = 0.15f;
  }

  Elements.JDEpoch = epochs_.JulianDateOf(Text(texts, Field::kEpoch));

  double M = NumberOr0(Text(texts, Field::kMeanAnomaly));
  double n = 0;
  bool n_read = ReadNumber(Text(texts, Field::kMeanDailyMotion), n);
  if (!n_read || n == 0) {
    std::string_view n_text = Text(texts, Field::kMeanDailyMotion);
    console_.Warn(" Skipped " + DesignationForMessage(Elements.ShortName) +
                  ": the mean daily motion \"" + std::string(n_text) + "\" (" +
                  ColumnsForMessage(Field::kMeanDailyMotion) + ") is " +
                  (n_read ? "0" : "not a number") + "; no ELM line written");
    return false;
  }
  // As computed in 80-bit extended precision and rounded once into the field.
  Elements.Tp = (Extended(Elements.JDEpoch) - Extended(M) / Extended(n)).ToDouble();

  Elements.w = Radians(Text(texts, Field::kPerihelionArgument));
  Elements.o = Radians(Text(texts, Field::kNode));
  Elements.i = Radians(Text(texts, Field::kInclination));

  Elements.e = NumberOr0(Text(texts, Field::kEccentricity));

  double a = NumberOr0(Text(texts, Field::kSemimajorAxis));
  Elements.q = ((Extended(1) - Extended(Elements.e)) * Extended(a)).ToDouble();

  if (!std::isfinite(Elements.Tp) || !std::isfinite(Elements.q)) {
    console_.Warn(" Skipped " + DesignationForMessage(Elements.ShortName) +
                  ": its time of perihelion or perihelion distance lies beyond the range "
                  "of a number; no ELM line written");
    return false;
  }

  Elements.Source.assign("From ");
  Elements.Source.append(Trim(Text(texts, Field::kObservations)));
  Elements.Source.append(" Observations, ");
  Elements.Source.append(Trim(Text(texts, Field::kArc)));
  return true;
}

void ReadMPCOrb(std::string_view InFile, Console& console) {
  TextFile LSt;
  if (!LSt.Open(InFile)) CannotOpenInput(InFile, console);

  MpcorbLineConverter converter(console);
  LineText Line;
  while (!LSt.AtEndOfText()) {
    LSt.ReadRecordLine(Line);
    if (Line.size() <= mpcorb::kLongestNonOrbitLine) continue;
    converter.Convert(Line);
  }
}

}  // namespace kelvane
