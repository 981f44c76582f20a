/*
 * Keeps names in an open-addressed table, hashed and compared in upper case, so that spellings
 * differing only in case share one slot. Record pads the name with NULs, has Find probe for its
 * slot, then fills or overwrites it; Grow rehashes through the same Find.
 */
#include "output/case_ledger.h"

#include <algorithm>
#include <cstdint>

#include "text/ascii.h"

namespace kelvane {
namespace {

// Slots to begin with: a power of two, grown by doubling at three quarters full.
constexpr std::size_t kFirstSlots = 1024;

bool SameFolded(const std::array<char, CaseLedger::kMaxName>& a,
                const std::array<char, CaseLedger::kMaxName>& b) {
  return std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return ToUpper(x) == ToUpper(y); });
}

std::size_t FoldedHash(const std::array<char, CaseLedger::kMaxName>& name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a over the folded characters
  for (char c : name) h = (h ^ static_cast<unsigned char>(ToUpper(c))) * 1099511628211ull;
  return static_cast<std::size_t>(h);
}

bool IsEmpty(const std::array<char, CaseLedger::kMaxName>& slot) { return slot[0] == '\0'; }

}  // namespace

CaseLedger::CaseLedger() : slots_(kFirstSlots) {}

// The mask needs a power-of-two size, and the probe ends because Record leaves a quarter of the
// slots empty.
std::size_t CaseLedger::Find(const Slot& name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = FoldedHash(name) & mask;
  while (!IsEmpty(slots_[k]) && !SameFolded(slots_[k], name)) k = (k + 1) & mask;
  return k;
}

void CaseLedger::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  // Swapped first, so that Find probes the larger, empty table.
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (!IsEmpty(slot)) slots_[Find(slot)] = slot;
  }
}

std::optional<std::string> CaseLedger::Record(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return std::nullopt;
  Slot key{};
  std::copy(name.begin(), name.end(), key.begin());
  Slot& slot = slots_[Find(key)];
  if (IsEmpty(slot)) {
    slot = key;
    // Of 1024 slots, the 769th name triggers growth, which invalidates slot.
    if (++used_ * 4 > slots_.size() * 3) Grow();
    return std::nullopt;
  }
  if (slot == key) return std::nullopt;
  // A name of kMaxName characters has no NUL: find then returns end, and the whole slot is copied.
  std::string replaced(slot.data(), std::find(slot.begin(), slot.end(), '\0') - slot.begin());
  slot = key;  // the file holds this object now
  return replaced;
}

}  // namespace kelvane
