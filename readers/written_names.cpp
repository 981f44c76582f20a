#include "readers/written_names.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace kelvane {
namespace {

// Slots to begin with: a power of two, grown by doubling at three quarters full.
constexpr std::size_t kFirstSlots = 1024;

std::size_t Hash(const std::array<char, WrittenNames::kMaxName>& name) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

bool IsEmpty(const std::array<char, WrittenNames::kMaxName>& slot) { return slot[0] == '\0'; }

std::optional<std::array<char, WrittenNames::kMaxName>> SlotOf(std::string_view name) {
  if (name.empty() || name.size() > WrittenNames::kMaxName) return std::nullopt;
  std::array<char, WrittenNames::kMaxName> slot{};
  std::copy(name.begin(), name.end(), slot.begin());
  return slot;
}

}  // namespace

WrittenNames::WrittenNames() : slots_(kFirstSlots) {}

std::size_t WrittenNames::Find(const Slot& name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = Hash(name) & mask;
  while (!IsEmpty(slots_[k]) && slots_[k] != name) k = (k + 1) & mask;
  return k;
}

void WrittenNames::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (!IsEmpty(slot)) slots_[Find(slot)] = slot;
  }
}

void WrittenNames::Add(std::string_view name) {
  const std::optional<Slot> key = SlotOf(name);
  if (!key) return;
  Slot& slot = slots_[Find(*key)];
  if (!IsEmpty(slot)) return;
  slot = *key;
  if (++used_ * 4 > slots_.size() * 3) Grow();
}

bool WrittenNames::Has(std::string_view name) const {
  const std::optional<Slot> key = SlotOf(name);
  return key && !IsEmpty(slots_[Find(*key)]);
}

}  // namespace kelvane
