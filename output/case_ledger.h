#pragma once
// The ELM file names of one run, as a directory that ignores letter case sees them, so
// that an object whose file replaces that of another (A0001 and a0001, K07TF8A and
// K07Tf8A) is never lost silently.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

class CaseLedger {
 public:
  // The longest name kept: a packed designation (10 characters), an unpacked one (12) or
  // an ELM file name of the block and comet readers (8 and ".ELM").
  static constexpr std::size_t kMaxName = 12;

  CaseLedger();

  // Records that the file name now holds the object of that name. Returns the name
  // recorded before for the same file when it differs from name in letter case only:
  // that object's ELM file has just been replaced. An exact repeat of a name returns
  // nothing, as does a name longer than kMaxName (only the comet file's unpacked names
  // are, and they hold no small letter, so none meets another in another letter case).
  std::optional<std::string> Record(std::string_view name);

 private:
  using Slot = std::array<char, kMaxName>;  // the name, NUL-filled; all NUL: empty

  // Where the slot for name's folded form is, or the empty slot where it would go.
  std::size_t Find(const Slot& name) const;
  void Grow();

  // A flat table of fixed slots rather than a node-based set: 1.5 million database names
  // then take 12 bytes each and some room, not some 70.
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace kelvane
