#include "readers/written_names.h"

#include <cstring>

namespace kelvane {
namespace {

// Slots to begin with: a power of two, grown by doubling at three quarters full.
constexpr std::size_t kFirstSlots = 1 << 16;

// A 64-bit hash of name (1 to kMaxName characters), never 0: the name's bytes as two
// words, each multiplied by an odd constant, then mixed so that the low bits (the slot)
// depend on every byte.
std::uint64_t KeyOf(std::string_view name) {
  char bytes[16] = {};
  std::memcpy(bytes, name.data(), name.size());
  std::uint64_t low = 0, high = 0;
  std::memcpy(&low, bytes, 8);
  std::memcpy(&high, bytes + 8, 8);
  std::uint64_t h = (low * 0x9E3779B97F4A7C15ull) ^ (high * 0xC2B2AE3D27D4EB4Full) ^ name.size();
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return h == 0 ? 1 : h;
}

}  // namespace

WrittenNames::WrittenNames() : slots_(kFirstSlots) {}

std::size_t WrittenNames::Find(std::uint64_t key) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = static_cast<std::size_t>(key) & mask;
  while (slots_[k] != 0 && slots_[k] != key) k = (k + 1) & mask;
  return k;
}

void WrittenNames::Grow() {
  std::vector<std::uint64_t> old(slots_.size() * 2);
  old.swap(slots_);
  for (std::uint64_t key : old) {
    if (key != 0) slots_[Find(key)] = key;
  }
}

void WrittenNames::Add(std::string_view name) {
  if (name.empty() || name.size() > kMaxName) return;
  const std::uint64_t key = KeyOf(name);
  std::uint64_t& slot = slots_[Find(key)];
  if (slot != 0) return;
  slot = key;
  if (++used_ * 4 > slots_.size() * 3) Grow();
}

bool WrittenNames::Has(std::string_view name) const {
  if (name.empty() || name.size() > kMaxName) return false;
  return slots_[Find(KeyOf(name))] != 0;
}

}  // namespace kelvane
