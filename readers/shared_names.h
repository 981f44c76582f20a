#pragma once
// The ELM file names of one input and the object each holds, so that an object whose file
// another object of the input takes over (two comets cut to one eight-letter name, a
// packed name that is another object's unpacked one) is never lost silently. A later set
// of the same object replaces its own file, as always.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvane {

// The object an ELM file is written for.
struct ObjectOfFile {
  // The same for every set of one object, different for two objects: the database's
  // packed designation, the comet file's designation without blanks, a block's name
  // without blanks and "/" in capitals.
  std::string_view identity;
  // How a report names the object: "P/2032 YT4130".
  std::string_view shown;
};

class SharedNames {
 public:
  SharedNames();

  // Records that the file name now holds object.
  // Returns: how the report names the object whose file of this input name has just
  //   replaced, when it is another object; none for the first file of a name and for a
  //   later set of the same object.
  std::optional<std::string> Record(std::string_view name, const ObjectOfFile& object);

 private:
  // A name and an identity that both have a name key (written_names.h), as every
  // database name and packed designation has, with the identity shown as it stands: held
  // as two numbers, so that the 1.5 million names of the whole database take 16 bytes
  // each and some room, not the hundred of two strings in a map. 0 is an empty slot; no
  // key is 0.
  struct Slot {
    std::uint64_t name = 0;
    std::uint64_t identity = 0;
  };
  // Where the slot of name is, or the empty slot where it would go.
  std::size_t Find(std::uint64_t name) const;
  void Grow();

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  // The other names (the comet and block readers' ".ELM" names): few, as strings. Each
  // holds the identity and how it is shown.
  std::unordered_map<std::string, std::pair<std::string, std::string>> others_;
};

}  // namespace kelvane
