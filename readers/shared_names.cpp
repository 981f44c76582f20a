/*
 * Tells when a file name passes from one object to another, and how to name the object that lost
 * it. Names given to Record sit in a map with their present holder; RecordUnpacked looks there
 * first and otherwise appends only a numeric key, which Record searches when a name is new to the
 * map.
 */
#include "readers/shared_names.h"

#include <algorithm>

#include "elements/designation_text.h"
#include "output/written_names.h"

namespace kelvane {

std::optional<std::string> SharedNames::Record(std::string_view name,
                                               const ObjectOfFile& object) {
  // An existing entry is left as it is, so the earlier holder can still be read below.
  auto [it, first] = named_.try_emplace(std::string(name), object.identity, object.shown);
  if (!first) {
    if (it->second.first == object.identity) return std::nullopt;
    std::string earlier = std::move(it->second.second);
    it->second = {std::string(object.identity), std::string(object.shown)};
    return earlier;
  }
  // A name of the unpacked form may have been written by the object it unpacks from.
  const std::optional<DesignationText> packed = PackedDesignation(name);
  if (!packed || packed->view() == object.identity) return std::nullopt;
  const std::optional<ShortString<12>> unpacked = UnpackedDesignation(*packed);
  const std::optional<std::uint64_t> key = NameKey(name);
  // The linear search comes last, after the cheaper tests have ruled out most names.
  if (!unpacked || unpacked->view() != name || !key ||
      std::find(unpacked_.begin(), unpacked_.end(), *key) == unpacked_.end()) {
    return std::nullopt;
  }
  // Only a key was kept for the earlier object, so its packed designation stands in for a shown
  // name.
  return packed->str();
}

std::optional<std::string> SharedNames::RecordUnpacked(std::string_view name) {
  if (!named_.empty()) {
    if (const auto it = named_.find(std::string(name)); it != named_.end()) {
      const std::optional<DesignationText> packed = PackedDesignation(name);
      const std::string_view identity = packed ? packed->view() : name;
      if (it->second.first == identity) return std::nullopt;
      std::string earlier = std::move(it->second.second);
      it->second = {std::string(identity), std::string(identity)};
      return earlier;
    }
  }
  // A name without a key is not remembered.
  if (const std::optional<std::uint64_t> key = NameKey(name)) unpacked_.push_back(*key);
  return std::nullopt;
}

}  // namespace kelvane
