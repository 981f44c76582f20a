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

// The longest name held: a packed or unpacked designation, 10 characters at most.
inline constexpr std::size_t kMaxNameOfKey = 10;

// A name of 1 to kMaxNameOfKey characters, each a letter, a digit, '~' or '-' (every
// character of a packed or an unpacked designation), as one number, exactly: the
// characters as the digits of a base-65 number, 1 to 64 in the order of their codes, and
// 0 for each place past the end. Keys therefore sort as the names do, byte by byte.
// Returns: none for any other name (empty, longer, or with another character), which is
//   no designation's file name.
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
