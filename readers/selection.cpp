#include "readers/selection.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "elements/designation_text.h"
#include "readers/name_spellings.h"
#include "text/ascii.h"
#include "text/routines.h"

namespace kelvane {

namespace {

// The bit of a kind in Name::kinds_matched.
std::uint8_t KindBit(ObjectKind kind) { return kind == ObjectKind::kComet ? 1 : 2; }
constexpr std::uint8_t kBothKinds = 3;

// How many near forms a name keeps for its hint.
constexpr std::size_t kNearFormsKept = 3;

// The kind of the object of ids: as its reader tells it, or by its designation.
ObjectKind KindOf(const ObjectIds& ids, const DesignationParts& parts) {
  if (ids.kind != ObjectKind::kByDesignation) return ids.kind;
  return CometOrbitType(parts.designation) != 0 ? ObjectKind::kComet : ObjectKind::kMinorPlanet;
}

// Appends the ASCII letters and digits of text, letters as capitals: the text with its
// letter case, blanks and punctuation passed over, as a near form is compared.
void AppendLoose(std::string_view text, std::string& loose) {
  for (char c : text) {
    if (IsLetterOrDigit(c)) loose.push_back(ToUpper(c));
  }
}

// The bit of key in a filter of 2^16: its length and its first and last two characters,
// mixed. Names are short and differ there; computing it costs less than a hash of the key.
std::size_t FilterSlot(std::string_view key) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(key[k]); };
  const std::size_t n = key.size();
  std::size_t mix = n * 0x9E37u;
  if (n > 0) mix ^= at(0) * 0x3Bu ^ at(n - 1) * 0x7A1u;
  if (n > 1) mix ^= at(1) * 0x1F3u ^ at(n - 2) * 0x2C9u;
  return (mix ^ (mix >> 16)) & 0xFFFFu;
}

}  // namespace

void Selection::Keys::Add(std::string key, std::size_t index) {
  filter.set(FilterSlot(key));
  names.emplace(std::move(key), index);
}

auto Selection::Keys::equal_range(const std::string& key) const
    -> std::pair<std::unordered_multimap<std::string, std::size_t>::const_iterator,
                 std::unordered_multimap<std::string, std::size_t>::const_iterator> {
  if (!filter.test(FilterSlot(key))) return {names.end(), names.end()};
  return names.equal_range(key);
}

void Selection::AppendFolded(std::string_view text, std::string& folded) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (c == ' ' || c == '-') continue;
    // An en or em dash (E2 80 93, E2 80 94) counts as a hyphen.
    if (c == '\xE2' && k + 2 < text.size() && text[k + 1] == '\x80' &&
        (text[k + 2] == '\x93' || text[k + 2] == '\x94')) {
      k += 2;
      continue;
    }
    folded.push_back(ToUpper(c));
  }
}

void Selection::AddFoldedKeys(std::string_view spelling, std::size_t index) {
  std::string folded;
  AppendFolded(spelling, folded);

  // "433 Eros" and "0433 Eros" are also kept as the database and the blocks write a
  // numbered object, "(433) Eros".
  const std::size_t blank = spelling.find(' ');
  const std::optional<std::uint32_t> leading =
      blank == std::string_view::npos ? std::nullopt : WrittenNumber(spelling.substr(0, blank));
  if (leading) {
    char digits[12];
    const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, *leading);
    std::string numbered(1, '(');
    numbered.append(digits, written.ptr).push_back(')');
    AppendFolded(spelling.substr(blank), numbered);
    if (numbered != folded) folded_.Add(std::move(numbered), index);
  }
  // A name of blanks and hyphens alone has no key: it matches nothing.
  if (!folded.empty()) folded_.Add(std::move(folded), index);
}

void Selection::Add(std::string_view name) {
  name = WithoutBlanksAtEnds(name);
  if (name.empty()) return;
  const std::size_t index = names_.size();
  const NameSpellings spellings = Spellings(name);
  names_.emplace_back();
  names_.back().given = name;
  names_.back().comets_only = spellings.comets_only;
  ++unmatched_;
  packed_.Add(std::string(name), index);
  // A designation as the MPC prints it also finds its packed form, so that "1899 CA"
  // finds I99C00A, which the database prints A899 CA.
  if (const std::optional<DesignationText> packed = PackedDesignation(name)) {
    if (packed->view() != name) packed_.Add(packed->str(), index);
  }
  std::optional<std::uint32_t> number = WrittenNumber(name);
  if (!number) number = UnpackedNumber(name);
  if (number) numbers_.emplace(*number, index);

  std::string loose;
  for (const std::string& spelling : spellings.as_written) {
    AddFoldedKeys(spelling, index);
    loose.clear();
    AppendLoose(spelling, loose);
    if (!loose.empty()) loose_.Add(loose, index);
  }
  if (!spellings.run_in.empty()) {
    std::string folded;
    AppendFolded(spellings.run_in, folded);
    run_in_.Add(std::move(folded), index);
  }
}

void Selection::AddList(std::string_view list) {
  for (;;) {
    const std::size_t comma = list.find(',');
    Add(list.substr(0, comma));
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

template <typename Key, typename KeyMap>
bool Selection::Mark(const KeyMap& keys, const Key& key, ObjectKind kind, bool run_in) {
  bool marked = false;
  const auto [first, last] = keys.equal_range(key);
  for (auto it = first; it != last; ++it) {
    Name& name = names_[it->second];
    if (name.comets_only && kind != ObjectKind::kComet) continue;
    if (run_in && name.matched_as_written) continue;
    if (!name.matched) --unmatched_;
    name.matched = true;
    name.matched_as_written = name.matched_as_written || !run_in;
    name.kinds_matched |= KindBit(kind);
    marked = true;
  }
  return marked;
}

bool Selection::MarkFolded(std::string_view prefix, std::string_view text, ObjectKind kind) {
  scratch_.assign(prefix);
  AppendFolded(text, scratch_);
  bool selected = Mark(folded_, scratch_, kind);
  if (!run_in_.empty()) selected |= Mark(run_in_, scratch_, kind, true);
  return selected;
}

bool Selection::Selects(const ObjectIds& ids) {
  const std::string_view text = WithoutBlanksAtEnds(ids.text);
  const DesignationParts parts = SplitDesignation(text);
  const ObjectKind kind = KindOf(ids, parts);
  bool selected = false;
  if (!ids.packed.empty()) {
    scratch_.assign(ids.packed);
    selected |= Mark(packed_, scratch_, kind);
  }

  std::optional<std::uint32_t> number = parts.number;
  if (!number) number = UnpackedNumber(ids.packed);
  if (number) selected |= Mark(numbers_, *number, kind);

  for (std::string_view form : {text, parts.designation, parts.name,
                                WithoutOrbitType(parts.designation)}) {
    if (!form.empty()) selected |= MarkFolded({}, form, kind);
  }
  // "P/Halley" names every periodic comet Halley, numbered or not.
  if (!parts.name.empty() && CometOrbitType(parts.designation) == 'P') {
    selected |= MarkFolded("P/", parts.name, kind);
  }
  if (unmatched_ > 0) NoteNearForms(ids, parts);
  return selected;
}

void Selection::NoteNearForms(const ObjectIds& ids, const DesignationParts& parts) {
  for (std::string_view form : {ids.packed, parts.designation, parts.name}) {
    scratch_.clear();
    AppendLoose(form, scratch_);
    if (scratch_.empty()) continue;
    const auto [first, last] = loose_.equal_range(scratch_);
    for (auto it = first; it != last; ++it) {
      Name& name = names_[it->second];
      if (name.matched || name.near.size() == kNearFormsKept) continue;
      if (std::find(name.near.begin(), name.near.end(), form) == name.near.end()) {
        name.near.emplace_back(form);
      }
    }
  }
}

std::vector<std::string> Selection::Unmatched() const {
  std::vector<std::string> unmatched;
  for (const Name& name : names_) {
    if (!name.matched) unmatched.push_back(name.given);
  }
  return unmatched;
}

std::vector<std::string> Selection::OfBothKinds() const {
  std::vector<std::string> both;
  for (const Name& name : names_) {
    if (name.kinds_matched == kBothKinds) both.push_back(name.given);
  }
  return both;
}

std::vector<std::string> Selection::NearForms(std::string_view given) const {
  for (const Name& name : names_) {
    if (name.given == given) return name.matched ? std::vector<std::string>() : name.near;
  }
  return {};
}

}  // namespace kelvane
