#include "readers/selection.h"

#include <charconv>
#include <optional>

#include "elements/designation_text.h"
#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

void Selection::AppendFolded(std::string_view text, std::string& folded) {
  for (char c : text) {
    if (c == ' ' || c == '-') continue;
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
  AppendFolded(name, folded);

  // "433 Eros" and "0433 Eros" are also kept as the database and the blocks write a
  // numbered object, "(433) Eros".
  const std::size_t blank = name.find(' ');
  const std::optional<std::uint32_t> leading =
      blank == std::string_view::npos ? std::nullopt : WrittenNumber(name.substr(0, blank));
  if (leading) {
    char digits[12];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, *leading);
    std::string numbered(1, '(');
    numbered.append(digits, written.ptr).push_back(')');
    AppendFolded(name.substr(blank), numbered);
    if (numbered != folded) folded_.emplace(std::move(numbered), index);
  }
  // A name of blanks and hyphens alone has no key: it matches nothing.
  if (!folded.empty()) folded_.emplace(std::move(folded), index);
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

bool Selection::MarkFolded(std::string_view prefix, std::string_view text) {
  scratch_.assign(prefix);
  AppendFolded(text, scratch_);
  return Mark(folded_, std::string_view(scratch_));
}

bool Selection::Selects(const ObjectIds& ids) {
  bool selected = false;
  if (!ids.packed.empty()) selected |= Mark(packed_, ids.packed);

  const std::string_view text = WithoutBlanksAtEnds(ids.text);
  const DesignationParts parts = SplitDesignation(text);
  std::optional<std::uint32_t> number = parts.number;
  if (!number) number = UnpackedNumber(ids.packed);
  if (number) selected |= Mark(numbers_, *number);

  for (std::string_view form : {text, parts.designation, parts.name,
                                WithoutOrbitType(parts.designation)}) {
    if (!form.empty()) selected |= MarkFolded({}, form);
  }
  // "P/Halley" names every periodic comet Halley, numbered or not.
  if (!parts.name.empty() && CometOrbitType(parts.designation) == 'P') {
    selected |= MarkFolded("P/", parts.name);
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
