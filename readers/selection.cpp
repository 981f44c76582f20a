#include "readers/selection.h"

#include <optional>

#include "readers/designation_text.h"
#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

void Selection::Fold(std::string_view text, std::string& folded) {
  folded.clear();
  for (char c : WithoutBlanksAtEnds(text)) {
    if (c == ' ' && !folded.empty() && folded.back() == ' ') continue;
    folded.push_back(ToUpper(c));
  }
}

void Selection::Add(std::string_view name) {
  name = WithoutBlanksAtEnds(name);
  if (name.empty()) return;
  const std::size_t index = names_.size();
  names_.emplace_back(name);
  matched_.push_back(false);
  packed_.emplace(std::string(name), index);
  std::optional<std::uint32_t> number = WrittenNumber(name);
  if (!number) number = UnpackedNumber(name);
  if (number) numbers_.emplace(*number, index);
  std::string folded;
  Fold(name, folded);
  folded_.emplace(std::move(folded), index);
}

void Selection::AddList(std::string_view list) {
  for (;;) {
    const std::size_t comma = list.find(',');
    Add(list.substr(0, comma));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

template <typename Key, typename Keys>
bool Selection::Mark(const Keys& keys, const Key& key) {
  const auto [first, last] = keys.equal_range(key);
  for (auto it = first; it != last; ++it) matched_[it->second] = true;
  return first != last;
}

bool Selection::Selects(const ObjectIds& ids) {
  bool selected = false;
  if (!ids.packed.empty()) selected |= Mark(packed_, ids.packed);

  const std::string_view text = WithoutBlanksAtEnds(ids.text);
  const DesignationParts parts = SplitDesignation(text);
  std::optional<std::uint32_t> number = parts.number;
  if (!number) number = UnpackedNumber(ids.packed);
  if (number) selected |= Mark(numbers_, *number);

  for (std::string_view form : {text, parts.designation, parts.name}) {
    if (form.empty()) continue;
    Fold(form, scratch_);
    selected |= Mark(folded_, std::string_view(scratch_));
  }
  return selected;
}

std::vector<std::string> Selection::Unmatched() const {
  std::vector<std::string> unmatched;
  for (std::size_t k = 0; k < names_.size(); ++k) {
    if (!matched_[k]) unmatched.push_back(names_[k]);
  }
  return unmatched;
}

}  // namespace kelvane
