#pragma once
// EphemCalc: the orbital element record and its ELM writer.

#include <string>
#include <string_view>

#include "text/short_string.h"

namespace kelvane {

class Console;

// What became of one ELM line handed to Write.
struct WriteResult {
  enum class Status {
    kCreated,      // a new file holds the line (or the console took it)
    kChanged,      // the file held another line, and now holds the new one
    kUnchanged,    // the file held exactly this line and was left as it was
    kCannotCreate, // nothing was written; what stood at the name is untouched
    kCannotWrite,  // writing failed; the old file is kept as it was, a new one removed
  };
  // Whom a failure concerns: the one name, or the directory, which will refuse every
  // later file as well (no permission in it, a read-only file system, no space).
  enum class Scope { kName, kDirectory };
  Status status = Status::kCreated;
  Scope scope = Scope::kName;  // of a failure
  std::string reason;          // of a failure

  bool failed() const { return status == Status::kCannotCreate || status == Status::kCannotWrite; }
};

// Where Write puts an ELM line. Declared here and implemented by the run's ELM directory
// (output/), so that the record and its line are formatted and tested without a disk.
class ElmDestination {
 public:
  // Makes the file name hold exactly line (its CR LF included) and says how it went,
  // never tearing the file and never writing through a link or over the input.
  // Given: name neither empty nor holding a NUL.
  virtual WriteResult WriteElmFile(std::string_view name, std::string_view line) = 0;

  // Where the line of an empty file name goes: standard output, in order with everything
  // written there.
  virtual Console& console() = 0;

 protected:
  ~ElmDestination() = default;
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

  // Writes the one-line ELM file FileName into to, never torn, never through a link,
  // never over the input (ElmDestination::WriteElmFile), and says how it went; reports
  // nothing itself. An empty FileName sends the line to to.console() instead, in order
  // with everything written there. The line is formatted before any file is touched.
  // After a write that is not refused at creation, Name has lost its trailing blanks and
  // ShortName is right-aligned in 10 characters.
  //
  // Notes: 1. kCannotCreate: the record, and whatever stood under the name, are unchanged.
  //        2. kCannotWrite: an old file is kept as it was, a new one removed.
  //        3. A name holding a NUL is refused ("Invalid argument").
  [[nodiscard]] WriteResult Write(std::string_view FileName, ElmDestination& to);
};

}  // namespace kelvane
