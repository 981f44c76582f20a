#pragma once
// The ELM file names of one input and the object each holds, so that an object whose file
// another object of the input takes over (two comets cut to one eight-letter name, a
// packed name that is another object's unpacked one) is never lost silently. A later set
// of the same object replaces its own file, as always.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvane {

// The object an ELM file is written for.
struct ObjectOfFile {
  // The same for every set of one object, different for two objects: the database's
  // packed designation, the comet file's designation without blanks, a block's name
  // without blanks and "/" in capitals.
  std::string_view identity;
  // How a report names the object: "P/2032 YT4130".
  std::string_view shown;
  // The file is named by the object's unpacked designation (the database under --names
  // unpacked): SharedNames::RecordUnpacked.
  bool unpacked_name = false;
};

class SharedNames {
 public:
  // Records that the file name now holds object.
  // Returns: how the report names the object whose file of this input name has just
  //   replaced, when it is another object; none for the first file of a name and for a
  //   later set of the same object.
  std::optional<std::string> Record(std::string_view name, const ObjectOfFile& object);

  // The same for a database file named by the unpacked designation of its object, the
  // packed designation that packing name gives back (PackedDesignation): unpacking gives
  // each name to one designation only, so only a name that Record took can meet it.
  // Note: such names are only appended, as 8 bytes each: the 1.5 million of the whole
  //       database cost a run no lookup, and Record looks for its name among them only
  //       when the name has the form of an unpacked designation, which the database's
  //       names that do not unpack (temporary designations such as UKR0009) never have.
  std::optional<std::string> RecordUnpacked(std::string_view name);

 private:
  // The names of Record, each with the identity of the object whose file it is now and how
  // that object is shown: few (the comet file's, the block reader's, a damaged line's).
  std::unordered_map<std::string, std::pair<std::string, std::string>> named_;
  // The name keys (output/written_names.h) of RecordUnpacked, in the order met; in blocks,
  // so that growing never holds two copies (12 MB for the whole database, not 24 at the
  // moment a vector doubles).
  std::deque<std::uint64_t> unpacked_;
};

}  // namespace kelvane
