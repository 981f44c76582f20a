#pragma once
// The ELM file names that one database run has written, or counts as written, held
// compactly so that --prune can tell which files of the directory the run left out.

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace kelvane {

class WrittenNames {
 public:
  // The longest name held: a packed or unpacked designation, 10 characters at most.
  static constexpr std::size_t kMaxName = 10;

  WrittenNames();

  // Adds name, letter case as written. A name longer than kMaxName or empty is not held
  // (no database name is).
  void Add(std::string_view name);

  // Whether name was added, exactly as written.
  bool Has(std::string_view name) const;

 private:
  using Slot = std::array<char, kMaxName>;  // the name, NUL-filled; all NUL: empty

  // Where the slot of name is, or the empty slot where it would go.
  std::size_t Find(const Slot& name) const;
  void Grow();

  // A flat table of 10-byte slots, at most three quarters full: the 1.5 million names of
  // the database take 20 MB (30 MB while it doubles), not the 100 MB of a node-based set.
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace kelvane
