#pragma once
// The forms people write the name of a comet or minor planet in, as copied from web pages,
// catalogues and old lists, taken back to the forms the selection compares (--only).

#include <string>
#include <string_view>
#include <vector>

namespace kelvane {

// The texts a name given to --only is compared as: the name itself without the blanks at
// its ends and with en and em dashes as hyphens, and the forms people write it in, as
// those of the main forms: "Hale-Bopp" of "Comet Hale–Bopp", "1P/Halley" and
// "1P/Halley (1982 U1)" of "1P/Halley (1982 U1)", "(4) Vesta" of "Vesta (4)",
// "C/1995 O1 (Hale-Bopp)" of "C/1995 O1 Hale-Bopp".
struct NameSpellings {
  std::vector<std::string> as_written;  // the first is the name itself
  std::string run_in;       // "(433) Eros" of "433Eros"; empty when the name is no such text
  bool comets_only = false;  // the name began with the word "Comet"
};
NameSpellings Spellings(std::string_view name);

}  // namespace kelvane
