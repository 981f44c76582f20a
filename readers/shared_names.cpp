#include "readers/shared_names.h"

#include "output/written_names.h"

namespace kelvane {
namespace {

// Slots to begin with: a power of two, grown by doubling at three quarters full.
constexpr std::size_t kFirstSlots = 1024;

std::size_t Hash(std::uint64_t key) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20);
}

}  // namespace

SharedNames::SharedNames() : slots_(kFirstSlots) {}

std::size_t SharedNames::Find(std::uint64_t name) const {
  const std::size_t mask = slots_.size() - 1;
  std::size_t k = Hash(name) & mask;
  while (slots_[k].name != 0 && slots_[k].name != name) k = (k + 1) & mask;
  return k;
}

void SharedNames::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.name != 0) slots_[Find(slot.name)] = slot;
  }
}

std::optional<std::string> SharedNames::Record(std::string_view name,
                                               const ObjectOfFile& object) {
  const std::optional<std::uint64_t> name_key = NameKey(name);
  const std::optional<std::uint64_t> identity_key =
      object.shown == object.identity ? NameKey(object.identity) : std::nullopt;
  if (name_key && identity_key) {
    Slot& slot = slots_[Find(*name_key)];
    if (slot.name == 0) {
      slot = {*name_key, *identity_key};
      if (++used_ * 4 > slots_.size() * 3) Grow();
      return std::nullopt;
    }
    if (slot.identity == *identity_key) return std::nullopt;
    const std::string earlier = NameOfKey(slot.identity);
    slot.identity = *identity_key;  // the file holds this object now
    return earlier;
  }
  auto [it, first] = others_.try_emplace(std::string(name), object.identity, object.shown);
  if (first || it->second.first == object.identity) return std::nullopt;
  std::string earlier = std::move(it->second.second);
  it->second = {std::string(object.identity), std::string(object.shown)};
  return earlier;
}

}  // namespace kelvane
