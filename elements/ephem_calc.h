#pragma once
// EphemCalc: the orbital element record and its ELM writer.

#include <string_view>

#include "elements/elm_file.h"
#include "platform/output_directory.h"
#include "text/short_string.h"

namespace kelvane {

class Console;

// Where Write puts an ELM file.
struct ElmDestination {
  platform::OutputDirectory& directory;  // the run's output directory
  const platform::FileId* input;         // the open input, never written over; or null
  Console& console;                      // takes the line of an empty file name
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

  // Writes the one-line ELM file FileName into to.directory, never torn, never through a
  // link, never over the input (WriteElmFile), and says how it went; reports nothing
  // itself. An empty FileName sends the line to to.console instead, in order with
  // everything written there. The line is formatted before any file is touched.
  // After a write that is not refused at creation, Name has lost its trailing blanks and
  // ShortName is right-aligned in 10 characters.
  //
  // Notes: 1. kCannotCreate: the record, and whatever stood under the name, are unchanged.
  //        2. kCannotWrite: an old file is kept as it was, a new one removed.
  //        3. A name holding a NUL is refused ("Invalid argument").
  [[nodiscard]] WriteResult Write(std::string_view FileName, const ElmDestination& to);
};

}  // namespace kelvane
