#pragma once
// The ELM file names that one database run has written, or counts as written, held
// compactly so that --prune can tell which files of the directory the run left out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The longest name held: an unpacked designation, "2026CL591673", 12 characters.
inline constexpr std::size_t kMaxNameOfKey = 12;

// A designation's file name as one number, exactly: a name of 1 to 10 characters, each a
// letter, a digit, '-', '_' or '~' (every character of a packed or an unpacked
// designation), or of 11 or 12 digits and capitals (the longest unpacked designations).
// Keys of names up to 10 characters sort as the names do, byte by byte; the longer names
// follow all of them.
// Returns: none for any other name (empty, longer, or with another character), which is
//   no designation's file name.
// Note: the short names are the digits of a base-67 number (the characters 1 to 66 in the
//       order of their codes, 0 for each place past the end), below 67^10; the long ones
//       follow as the digits of a base-37 number of 12 places: below 67^10 + 37^12 < 2^63.
std::optional<std::uint64_t> NameKey(std::string_view name);

// The name of a key that NameKey gave.
std::string NameOfKey(std::uint64_t key);

class WrittenNames {
 public:
  // What the run did with the object of a name.
  enum class Met {
    kNot,         // no set of the run has the name
    kWritten,     // its ELM file was written (or held its line already)
    kNotWritten,  // a set was met but its file not written: failed or skipped
  };

  // Adds the file name of a set the run met, letter case as written, with whether its
  // file was written: appended, so that the run pays for no lookup. A name NameKey does
  // not take is not held (no database name is).
  void Add(std::string_view name, bool written);

  // Sorts the names added, for the calls below, one entry a name (written when any of its
  // sets was); names added after it are not seen.
  void Sort();

  // How many different names were added: the objects the run met (after Sort).
  std::size_t Count() const { return entries_.size(); }

  // What the run did with name, exactly as written (after Sort).
  Met Find(std::string_view name) const;

  // The keys of listed (sorted, as NameKey gives them) that were not added, in their
  // order (after Sort).
  std::vector<std::uint64_t> LeftOut(const std::vector<std::uint64_t>& listed) const;

 private:
  // The key of each name added, doubled, plus 1 when its file was not written: 8 bytes a
  // name, so the 1.5 million names of the database take 12 MB (16 MB with the vector's
  // spare room), not the 100 MB of a set of strings. A written entry sorts before a
  // failed one of the same name.
  std::vector<std::uint64_t> entries_;
};

}  // namespace kelvane
