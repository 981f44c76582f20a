#pragma once
// The ELM file names that one database run has written, or counts as written, held
// compactly so that --prune can tell which files of the directory the run left out.

#include <cstddef>
#include <cstdint>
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
  // Note: a name is held as a 64-bit hash of it, so another name may in principle be
  //       taken for it (odds of some 1 in 10^13 for the whole database): its file then
  //       stays, never the other way round.
  bool Has(std::string_view name) const;

 private:
  // Where the slot of key is, or the empty slot where it would go.
  std::size_t Find(std::uint64_t key) const;
  void Grow();

  // A flat table of 64-bit hashes (0: empty), at most three quarters full: the 1.5
  // million names of the database take 16 MB (24 MB while it doubles), not the 100 MB of
  // a node-based set of strings; one comparison a probe keeps --prune cheap.
  std::vector<std::uint64_t> slots_;
  std::size_t used_ = 0;
};

}  // namespace kelvane
