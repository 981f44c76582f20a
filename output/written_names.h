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
  // Adds name, letter case as written: appended, so that the run pays for no lookup. A
  // name NameKey does not take is not held (no database name is).
  void Add(std::string_view name);

  // Sorts the names added, for Has and LeftOut; names added after it are not seen.
  void Sort();

  // Whether name was added, exactly as written (after Sort).
  bool Has(std::string_view name) const;

  // The keys of listed (sorted, as NameKey gives them) that were not added, in their
  // order (after Sort).
  std::vector<std::uint64_t> LeftOut(const std::vector<std::uint64_t>& listed) const;

 private:
  // The keys of the names added, 8 bytes each: the 1.5 million names of the database take
  // 12 MB (16 MB with the vector's spare room), not the 100 MB of a set of strings.
  std::vector<std::uint64_t> keys_;
};

}  // namespace kelvane
