/*
 * Writes the help text and the version notice to the Console the caller passes in, one WriteLine
 * call for each line of output. The help text is a constant table that PrintUsage walks from top
 * to bottom, while PrintVersion writes five lines directly, two of them taken from macros. The
 * functions share no state and need no order of calls between them. Both return nothing, so the
 * exit status after either one is left to the caller.
 */
#include "driver/usage.h"

#include <string>
#include <string_view>

#include "text/console.h"

namespace kelvane {

namespace {

// The order of the entries is the order on screen, and an empty entry gives a blank line. Each
// entry needs its comma: without one, C++ joins two neighbouring literals into a single overlong
// line and still compiles. Entries stay under 80 characters and carry no line end. Option
// descriptions start after 21 characters, and continuation lines are indented to match. The sample
// names follow the designation code: in K07Tf8A, K is 20 and f is 41, so the year is 2007 and the
// cycle 41 x 10 + 8 = 418, giving 2007TA418; _QC0000 gives year 2000 + 26 and cycle 620, hence
// 2026CA620.
constexpr std::string_view kUsage[] = {
    "Usage: kelvane [OPTION]... INPUT...",
    "Converts the orbital elements of comets and minor planets, as the Minor Planet",
    "Center publishes them, into one-line ELM files, one file per object.",
    "",
    "Inputs, each read as its file name says (in any directory and letter case):",
    "  MPCORB.DAT      the MPC orbit database, also MPCORB.DAT.gz: no questions",
    "  CometEls.txt    the MPC one-line comet file: no questions",
    "  any other name  MPC element blocks: asks for each designation, and for a",
    "                  comet's absolute magnitude and magnitude coefficient",
    "  -               standard input, with --format database or --format comets",
    "An input whose name gives it to the block reader but that holds the database",
    "or the comet file is read as what it holds. Any input may be gzip-compressed.",
    "",
    "Options, before, between or after the inputs (-- ends them; -qo DIR groups",
    "short ones, -oDIR and --output=DIR attach a value; a long one may be",
    "shortened to a beginning of no other, --out DIR, but --prune only whole):",
    "  -o, --output DIR   write the ELM files into DIR, which must exist (default:",
    "                     the current directory)",
    "      --only LIST    convert only the objects named in LIST, comma-separated,",
    "                     or in @FILE, one name a line (# starts a comment line):",
    "                     a packed designation (00433, K19A01B, _QC0000, CJ95O010),",
    "                     a number (433, (433)), a designation (2019 AB1,",
    "                     2026 CA620, A899 CA or 1899 CA, C/1995 O1, 1P), a",
    "                     name (Eros, Hale-Bopp, P/Halley for every periodic comet",
    "                     of that name) or number and name (433 Eros); blanks",
    "                     and hyphens count nowhere (C/1995O1, Hale Bopp), letter",
    "                     case only in packed designations; also as catalogues",
    "                     write them (Comet Hale-Bopp, Vesta (4), 433Eros,",
    "                     1P/Halley (1982 U1)); a name of a comet and a minor",
    "                     planet converts both, with a warning",
    "      --where EXPR   convert only the objects of the orbit database and the",
    "                     comet file that EXPR chooses (below); given again, every",
    "                     EXPR must choose the object; element blocks fail",
    "      --format KIND  read every input as KIND: database, comets or blocks",
    "      --names KIND   name the database's ELM files by the packed designation",
    "                     (packed, the default: 00433, K07Tf8A, _QC0000) or the",
    "                     unpacked one without blanks (unpacked: 433, 2007TA418,",
    "                     2026CA620, 2040P-L), which never differ in letter case",
    "                     only; the comet file's by the first eight letters and",
    "                     digits (packed: 1PH.ELM, C2014UN2.ELM) or the whole",
    "                     designation (unpacked: 1P.ELM, C2014UN271.ELM)",
    "      --prune        after the one input, the orbit database read whole to a",
    "                     whole last line, remove each regular file (never a link",
    "                     or directory) holding one minor-planet ELM line whose",
    "                     packed or unpacked designation is its name, of an object",
    "                     not in the input (or written under its other name); no",
    "                     .ELM file, no other file; nothing when they are more than",
    "                     5% of the objects read (with --where: those chosen, and",
    "                     what it no longer chooses is pruned); not with --only",
    "      --max-prune N  with --prune: nothing when more than N files would go",
    "                     (all: no bound)",
    "      --dry-run      create, change and remove nothing in the directory (no",
    "                     lock file either): tell what the run would do, in the",
    "                     summary (\"would be 1 new, ...\") and with --prune by name",
    "  -q, --quiet        on standard output only the questions and the ELM lines",
    "                     of objects without a file name; on standard error only",
    "                     warnings, errors and the summary of an input that had",
    "                     them: nothing at all when every input went well",
    "  -v, --verbose      name on standard error each ELM file written (new,",
    "                     changed) or pruned; unchanged files are not named",
    "      --sync         make every ELM file durable: its data is on the disk",
    "                     before its name exists or changes, so after a power cut",
    "                     each file holds its old line or its new one, or is absent",
    "  -h, --help         show this text",
    "      --version      show the version, copyright and license",
    "",
    "The expressions of --where (each word as written here; see the manual):",
    "  EXPR := FIELD OP NUMBER | CLASS | not EXPR | EXPR and|or EXPR | ( EXPR )",
    "  FIELD  H G a e i q Q P M peri node n epoch U obs opp number, in the units",
    "         of the input; one the line does not have makes its comparison false",
    "  OP     < <= > >= = !=, or (for cmd) lt le gt ge eq ne",
    "  NUMBER a number, or a date YYYY-MM-DD (an epoch)",
    "  CLASS  neo km-neo pha critical (the database's flags), numbered, comet,",
    "         minor-planet, atira aten apollo amor (by the elements)",
    "  such as --where neo, --where 'H <= 12', --where 'comet and q < 2'",
    "",
    "Each input ends with a summary line on standard error (with -q, only one that",
    "had a warning or a failure). While it is converted,",
    "a status line there shows the progress, when standard error is a terminal and",
    "standard output is not, or with -q.",
    "",
    "Exit status: 0 when every element set met was written; 1 for any failure met",
    "while running (an input that cannot be read or decoded, an ELM file not",
    "written, an element set skipped, a name of --only that matched nothing, a",
    "refused answer from a file or pipe); 2 for a wrong command line, refused",
    "before anything is read or written. Ctrl-C ends the run by SIGINT, status 130",
    "in a shell, so that a loop around it stops too (255 on Windows); a closed pipe",
    "on standard output (| head) ends it quietly.",
    "",
    "kelvane /? (also -? and /help) shows the help text of earlier versions; on",
    "Windows /? does so anywhere on the line.",
};

}  // namespace

// Nothing is formatted or filled in at run time, so the output is the same on every call. Options,
// defaults and exit statuses appear in the table as plain words, so a change to one of them
// elsewhere needs its line in the table edited by hand.
void PrintUsage(Console& console) {
  // The array's size is deduced from its entries, so a line can be added or removed without
  // adjusting a count here. Copying a string_view copies only a pointer and a length; the
  // characters stay in the literals, which live as long as the program.
  for (std::string_view line : kUsage) console.WriteLine(line);
}

// The GNU coding standards' form: version, copyright, license, no warranty.
void PrintVersion(Console& console) {
  // The two literals are joined at compile time, so KELVANE_VERSION must be a macro that expands
  // to a quoted string; a variable or a bare number would not compile. Defined as "1.2", it would
  // give "kelvane 1.2". By the GNU convention, programs take the version as what follows the last
  // space of this first line, so the macro's value should hold no blank.
  console.WriteLine("kelvane " KELVANE_VERSION);
  console.WriteLine(KELVANE_COPYRIGHT);
  // The license is named in fixed text, not read from LICENSE, so a change of license has to be
  // made here as well as there.
  console.WriteLine("License MIT: <https://opensource.org/licenses/MIT>.");
  console.WriteLine("This is free software: you are free to change and redistribute it.");
  console.WriteLine("There is NO WARRANTY, to the extent permitted by law.");
}

}  // namespace kelvane
