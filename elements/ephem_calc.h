#pragma once
// EphemCalc: the orbital element record and its ELM writer.

#include <string_view>

#include "text/short_string.h"

namespace kelvane {

class Console;

// What became of one ELM file.
struct WriteResult {
  enum class Status {
    kWritten,       // the file holds its complete line (or the line went to the console)
    kCannotCreate,  // the file could not be created or emptied
    kCannotWrite,   // the line could not be written or the file not closed
  };
  Status status = Status::kWritten;
  int error = 0;  // the system's errno for a failure, 0 when written
};

// One set of heliocentric orbital elements with the object's name, designation, two
// magnitude parameters and a reference. Created empty: texts empty, numbers 0, flags false.
struct OrbitType {
  bool Valid = false;    // carried, never set or read here
  bool Comet = false;    // true: given by the time of perihelion (comet form)
  double Tp = 0;         // time of perihelion, Julian Date, days
  double q = 0;          // perihelion distance, AU
  double e = 0;          // eccentricity
  double i = 0;          // inclination, radians
  double w = 0;          // argument of perihelion, radians
  double o = 0;          // longitude of the ascending node, radians
  double JDEpoch = 0;    // epoch of osculation, Julian Date, days (-1: block has no epoch)
  double A1 = 0, B1 = 0, C1 = 0, a2 = 0, b2 = 0, c2 = 0;  // carried
  float T0 = 0;          // equinox of the angles, year
  float m0 = 0;          // absolute magnitude (H, or a comet's total magnitude)
  float kmag = 0;        // slope factor G, or a comet's magnitude coefficient
  ShortString<10> Name;       // object name from the input
  ShortString<10> ShortName;  // designation
  ShortString<80> Source;     // reference text, ends the ELM line
  ShortString<255> Path;      // carried

  // Writes the one-line ELM file FileName in the current directory and says how it went;
  // reports nothing itself. An empty FileName sends the line to console instead, in order
  // with everything written there; console is used for nothing else. After a write that is
  // not refused at creation, Name has lost its trailing blanks and ShortName is
  // right-aligned in 10 characters.
  //
  // Notes: 1. kCannotCreate: the record, and whatever stood under the name, are unchanged.
  //        2. kCannotWrite: the write or the close failed; the partial file has been
  //           removed (unless the name is no regular file, such as a device).
  [[nodiscard]] WriteResult Write(std::string_view FileName, Console& console);
};

}  // namespace kelvane
