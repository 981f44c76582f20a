#pragma once
// The objects a run is to convert (--only): a list of names, each compared with the
// identifiers of every element set the readers meet, and the names that found none.
//
// A name may be
//   a packed designation   "00433", "a0001", "K19A01B", "_QC0000", "CJ95O010", "0001P"
//   a number               "433", "(433)": the minor planet of that number, whatever
//                          form its input writes it in ("00433", "a0001" for 360001)
//   a designation          "2019 AB1", "C/1995 O1", "1P"; a comet's also without its
//                          orbit type, "1995 O1"; an early one with its year whole or
//                          as the MPC prints it, "1899 CA" or "A899 CA"
//   a designation and name "(433) Eros", "433 Eros", "1P/Halley", "C/1995 O1 (Hale-Bopp)",
//                          "C/1995 O1 Hale-Bopp"
//   a name                 "Eros", "Hale-Bopp"; "P/Halley" for every periodic comet of
//                          that name
// and as people copy them from web pages and catalogues (Spellings):
//   "Hale–Bopp"            en and em dashes count as hyphens
//   "Comet Hale-Bopp"      a leading word "Comet": then only comets match
//   "1P/Halley (1982 U1)"  a parenthesis at the end, passed over
//   "Vesta (4)"            name and number, as "(4) Vesta"
//   "433Eros"              digits run into a name, as "(433) Eros", only while the text as
//                          written has matched nothing, and only when the digits are
//                          followed by a word with a lower-case letter ("2040P-L",
//                          "2019AB1" and "2026CA620" keep their meaning)
// Notes: 1. Letter case counts only in packed designations, where it tells numbers apart
//           ("A0001" is 100001, "a0001" 360001); otherwise "eros" and "c/1995 o1" match.
//        2. Blanks and hyphens are not compared, so a name matches as the progress lines
//           print it ("C/1995O1", "2019AB1") and "Hale Bopp" matches "Hale-Bopp"; blanks
//           at the ends of a name are dropped.
//        3. One element set may match several names ("433", "Eros"), and one name several
//           element sets (the same object in two inputs, "P/Halley" every periodic comet
//           Halley, "Halley" the comet and the minor planet): all of them are selected,
//           and a name that matched a comet and a minor planet is told (OfBothKinds).
//        4. For a name that matches nothing, the selection keeps the forms of the objects
//           met that differ from it only in letter case, blanks and punctuation (NearForms):
//           a hashed lookup for each form of an element set, never a scan of the names.

#include <cstddef>
#include <cstdint>
#include <bitset>
#include <utility>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvane {

// Which kind of object an element set is of.
enum class ObjectKind : std::uint8_t {
  kByDesignation,  // told by its designation: a comet's has an orbit type ("C/", "1P")
  kComet,
  kMinorPlanet,
};

// What an input tells of the object of one element set.
struct DesignationParts;

struct ObjectIds {
  std::string_view packed;  // the packed designation, where the input has one: "00433"
  std::string_view text;    // its designation and name as written: "(433) Eros"
  ObjectKind kind = ObjectKind::kByDesignation;
};

class Selection {
 public:
  // Adds one name; an empty one (or blanks only) adds nothing.
  void Add(std::string_view name);
  // Adds the comma-separated names of list.
  void AddList(std::string_view list);
  // No name added: the selection holds nothing.
  bool empty() const { return names_.empty(); }

  // Whether the object is named; every name it matches counts as matched from then on.
  bool Selects(const ObjectIds& ids);

  // The names that no element set has matched so far, as given and in the order given.
  std::vector<std::string> Unmatched() const;
  // The names, as given, that have matched both a comet and a minor planet.
  std::vector<std::string> OfBothKinds() const;
  // For the name given as name: the forms of the objects met so far that differ from it
  // only in letter case, blanks and punctuation ("K07Tf8A" for "k07tf8a"), at most three,
  // in the order met; none for a name that has matched.
  std::vector<std::string> NearForms(std::string_view name) const;

 private:
  struct Name {
    std::string given;
    bool matched = false;
    bool matched_as_written = false;  // by a key other than the digits run into a name
    bool comets_only = false;         // given after the word "Comet"
    std::uint8_t kinds_matched = 0;   // bits of KindBit
    std::vector<std::string> near;
  };
  // The keys of one kind, hashed, behind a filter that most keys of a line pass over
  // without being hashed: a line costs the same few steps whatever the number of names.
  struct Keys {
    std::unordered_multimap<std::string, std::size_t> names;
    std::bitset<1 << 16> filter;  // by FilterSlot of each key: 8 KiB, at hand in the cache

    void Add(std::string key, std::size_t index);
    bool empty() const { return names.empty(); }
    // The names under key, if any; an empty range for most keys without a hash.
    std::pair<std::unordered_multimap<std::string, std::size_t>::const_iterator,
              std::unordered_multimap<std::string, std::size_t>::const_iterator>
    equal_range(const std::string& key) const;
  };

  // Marks the names under key in keys that take an object of kind; false when there are
  // none. Keys of run_in_ mark only names that have not matched as written.
  template <typename Key, typename KeyMap>
  bool Mark(const KeyMap& keys, const Key& key, ObjectKind kind, bool run_in = false);
  // Appends text folded for comparison: without blanks, hyphens and en and em dashes,
  // ASCII letters as capitals.
  static void AppendFolded(std::string_view text, std::string& folded);
  // Marks the names whose folded key, or run-in key, is prefix followed by text folded.
  bool MarkFolded(std::string_view prefix, std::string_view text, ObjectKind kind);
  // Keeps the forms of ids as near forms of the unmatched names they differ from only in
  // letter case, blanks and punctuation.
  void NoteNearForms(const ObjectIds& ids, const DesignationParts& parts);
  // Registers the folded keys of one spelling of name index.
  void AddFoldedKeys(std::string_view spelling, std::size_t index);

  std::vector<Name> names_;
  std::size_t unmatched_ = 0;  // names not matched yet
  // The names by the key each is compared under, as indexes into names_.
  Keys packed_;  // exactly as given
  std::unordered_multimap<std::uint32_t, std::size_t> numbers_;
  Keys folded_;
  Keys run_in_;  // "433Eros" as "(433)EROS"
  // The letters and digits of each name, capitals, for the near forms.
  Keys loose_;
  std::string scratch_;  // a folded text of the element set being compared
};

}  // namespace kelvane
