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
//   a designation and name "(433) Eros", "433 Eros", "1P/Halley", "C/1995 O1 (Hale-Bopp)"
//   a name                 "Eros", "Hale-Bopp"; "P/Halley" for every periodic comet of
//                          that name
// Notes: 1. Letter case counts only in packed designations, where it tells numbers apart
//           ("A0001" is 100001, "a0001" 360001); otherwise "eros" and "c/1995 o1" match.
//        2. Blanks and hyphens are not compared, so a name matches as the progress lines
//           print it ("C/1995O1", "2019AB1") and "Hale Bopp" matches "Hale-Bopp"; blanks
//           at the ends of a name are dropped.
//        3. One element set may match several names ("433", "Eros"), and one name several
//           element sets (the same object in two inputs, "P/Halley" every periodic comet
//           Halley): all of them are selected.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// What an input tells of the object of one element set.
struct ObjectIds {
  std::string_view packed;  // the packed designation, where the input has one: "00433"
  std::string_view text;    // its designation and name as written: "(433) Eros"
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

 private:
  // Marks the names under key in keys; false when there are none.
  template <typename Key, typename Keys>
  bool Mark(const Keys& keys, const Key& key);
  // Appends text folded for comparison: without blanks and hyphens, ASCII letters as
  // capitals.
  static void AppendFolded(std::string_view text, std::string& folded);
  // Marks the names whose folded key is prefix followed by text folded.
  bool MarkFolded(std::string_view prefix, std::string_view text);

  std::vector<std::string> names_;
  std::vector<bool> matched_;
  // The names by the key each is compared under, as indexes into names_.
  std::multimap<std::string, std::size_t, std::less<>> packed_;  // exactly as given
  std::multimap<std::uint32_t, std::size_t> numbers_;
  std::multimap<std::string, std::size_t, std::less<>> folded_;
  std::string scratch_;  // a folded text of the element set being compared
};

}  // namespace kelvane
