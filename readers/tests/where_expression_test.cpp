// The expressions of --where: what each word chooses among a handful of objects whose
// answer is known by hand, what they need read, and every refusal naming its place.

#include "readers/where_expression.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "readers/object_fields.h"

namespace kelvane::where {
namespace {

// One named sample; Chosen lists the name when an expression accepts the fields.
struct Object {
  std::string name;
  ObjectFields fields;
};

// Builds the fields of one object; the orbit's size derived as the readers do.
class Make {
 public:
  // The kind is a plain flag beside the quantities, so it is known even for an object with nothing
  // set.
  explicit Make(bool comet = false) { fields_.comet = comet; }
  // Returns the builder so that a row can chain its values. A quantity that is neither set nor
  // derived stays missing, which the comparisons tell apart from zero.
  Make& Set(Quantity q, double value) {
    fields_.Set(q, value);
    return *this;
  }
  operator ObjectFields() {  // NOLINT: a row reads as the object it makes
    // Deriving here, after the last Set, lets a row give its values in any order. Database rows
    // supply a and e, comet rows q and e, and the rest follows: atira gets q = 0.74 * 0.68 = 0.503
    // and Q = 0.74 * 1.32 = 0.977.
    DeriveOrbitSize(fields_);
    return fields_;
  }

 private:
  ObjectFields fields_;
};

using Q = Quantity;

// A near-Earth object of each group, a main-belt object without H or flags of any use,
// and two comets, one bound and one hyperbolic. Values as the inputs write them.
std::vector<Object> Objects() {
  // The expected lists below name the objects in the order of these rows, so moving a row changes
  // them. The belt object sets its flags to 0 while the comets set none, which covers both a
  // cleared flag and a missing one.
  return {
      {"eros", Make()
                   .Set(Q::kH, 10.4).Set(Q::kG, 0.46).Set(Q::ka, 1.4582).Set(Q::ke, 0.2227)
                   .Set(Q::ki, 10.83).Set(Q::kM, 110.77).Set(Q::kPeri, 178.82)
                   .Set(Q::kNode, 304.31).Set(Q::kn, 0.5597).Set(Q::kEpoch, 2458600.5)
                   .Set(Q::kU, 0).Set(Q::kObs, 8399).Set(Q::kOpp, 57).Set(Q::kNumber, 433)
                   .Set(Q::kFlags, 0x1803)},  // km-neo, neo; q 1.133: amor
      {"atira", Make().Set(Q::kH, 16.9).Set(Q::ka, 0.74).Set(Q::ke, 0.32)
                    .Set(Q::kOpp, 1).Set(Q::kU, 5).Set(Q::kFlags, 0x8801)},  // Q 0.977, pha
      {"aten", Make().Set(Q::kH, 19.2).Set(Q::ka, 0.92).Set(Q::ke, 0.18)
                   .Set(Q::kFlags, 0x0802)},  // Q 1.086
      {"apollo", Make().Set(Q::kH, 17.0).Set(Q::ka, 1.6).Set(Q::ke, 0.5).Set(Q::kNumber, 1862)
                     .Set(Q::kFlags, 0x4803)},  // q 0.8, critical
      {"belt", Make().Set(Q::ka, 2.77).Set(Q::ke, 0.08).Set(Q::kFlags, 0)},  // no H: blank
      {"halley", Make(true).Set(Q::kH, 5.5).Set(Q::kG, 8.0).Set(Q::kq, 0.586).Set(Q::ke, 0.967)
                     .Set(Q::ki, 162.2).Set(Q::kPeri, 111.3).Set(Q::kNode, 58.4)
                     .Set(Q::kEpoch, 2439875.5).Set(Q::kNumber, 1)},  // a 17.76, P 74.8
      {"hyperbolic", Make(true).Set(Q::kH, 9.0).Set(Q::kq, 1.2).Set(Q::ke, 1.0003)},
  };
}

// The names of the objects that text chooses, comma-separated.
std::string Chosen(const std::string& text) {
  std::variant<Expression, std::string> parsed = Expression::Parse(text);
  // The prefix keeps a refusal apart from an expression that parses but chooses nothing, which
  // gives an empty string. Returning here also means that the get in the loop finds an Expression.
  if (const std::string* refusal = std::get_if<std::string>(&parsed)) return "refused: " + *refusal;
  std::string names;
  for (const Object& o : Objects()) {
    if (!std::get<Expression>(parsed).Chooses(o.fields)) continue;
    names.append(names.empty() ? "" : ",").append(o.name);
  }
  return names;
}

// In the refusal test the column chosen holds the expected message instead of names; why is only
// printed when a row fails.
struct Row {
  const char* text;
  const char* chosen;
  const char* why;
};

TEST(Readers, EachClassWordChoosesItsObjects) {
  // The words neo, km-neo, pha and critical read flag bits, while atira, aten, apollo and amor go
  // by the derived orbit. That is why halley, with a = 17.76 and q = 0.586, is an apollo but no
  // neo, and why belt, with q = 2.55, is in none of the four groups.
  const Row rows[] = {
      {"neo", "eros,atira,aten,apollo", "flag 0x0800"},
      {"km-neo", "eros", "flag 0x1000, not the orbit type in the low bits"},
      {"pha", "atira", "flag 0x8000"},
      {"critical", "apollo", "flag 0x4000"},
      {"numbered", "eros,apollo,halley", "a permanent or periodic number"},
      {"comet", "halley,hyperbolic", "a line of the comet file"},
      {"minor-planet", "eros,atira,aten,apollo,belt", "a line of the database"},
      {"atira", "atira", "a < 1, Q < 0.983"},
      {"aten", "aten", "a < 1, Q >= 0.983"},
      {"apollo", "apollo,halley", "a >= 1, q <= 1.017: by the elements, comets too"},
      {"amor", "eros", "1.017 < q <= 1.3; the hyperbolic comet has no bound orbit"},
      {"not neo", "belt,halley,hyperbolic", "a comet has no flags: not neo is true"},
  };
  for (const Row& r : rows) EXPECT_EQ(Chosen(r.text), r.chosen) << r.text << ": " << r.why;
}

TEST(Readers, EachFieldComparesInTheInputsUnits) {
  // A comparison with a missing value is false whatever the operator, so "number != 433" leaves
  // out the objects without a number, while "not number = 433" turns that false into true and
  // takes them. Dates become Julian Dates before comparing: 1968-02-01 is 2439887.5, twelve days
  // after halley's epoch, so halley passes and eros, at 2458600.5, does not.
  const Row rows[] = {
      {"H <= 10.4", "eros,halley,hyperbolic", "a blank H is missing, never the default 14"},
      {"H > 14", "atira,aten,apollo", "the blank H is not 14 either"},
      {"G = 0.46", "eros", "the file's G"},
      {"a > 5", "halley", "a comet's a is q / (1 - e)"},
      {"e >= 1", "hyperbolic", ""},
      {"i gt 100", "halley", "degrees; the word for >"},
      {"q lt 0.6", "atira,halley", "a (1 - e) for the database: atira's q is 0.503"},
      {"Q < 1", "atira", "aphelion distance; none for e >= 1"},
      {"P > 70 and P < 80", "halley", "a^1.5 years"},
      {"M < 200", "eros", "the comet file has no mean anomaly"},
      {"peri > 170", "eros", ""},
      {"node < 100", "halley", ""},
      {"n > 0.5", "eros", "mean daily motion, degrees per day"},
      {"epoch = 2458600.5", "eros", "a Julian Date"},
      {"epoch < 1968-02-01", "halley", "a date at 0h: 2439875.5 is 1968 Jan. 20.0"},
      {"epoch = 1968-01-20", "halley", ""},
      {"U = 0", "eros", "a missing U is not 0"},
      {"U ge 5", "atira", ""},
      {"obs > 1000", "eros", ""},
      {"opp = 1", "atira", "one-opposition objects"},
      {"number = 1", "halley", "the periodic number of 1P"},
      {"number != 433", "apollo,halley", "a missing number is not unequal either"},
      {"not number = 433", "atira,aten,apollo,belt,halley,hyperbolic", "not of missing: true"},
  };
  for (const Row& r : rows) EXPECT_EQ(Chosen(r.text), r.chosen) << r.text << ": " << r.why;
}

TEST(Readers, AndOrNotAndParenthesesBindAsWritten) {
  // Without parentheses the second row reads as neo or (comet and H < 6): the four neos pass on
  // the first half and halley, H 5.5, on the second. With them H < 6 applies to everyone, and as
  // the brightest neo has H 10.4, only halley is left.
  const Row rows[] = {
      {"comet and q < 1", "halley", "the issue's example"},
      {"neo or comet and H < 6", "eros,atira,aten,apollo,halley", "and binds tighter"},
      {"(neo or comet) and H < 6", "halley", "parentheses first"},
      {"not (neo or comet)", "belt", ""},
      {"not not pha", "atira", ""},
      {"H<=10.4", "eros,halley,hyperbolic", "no blanks needed around symbols"},
      {"a > 5.05 and a < 5.35 and e < 0.3", "", "the Jupiter Trojans: none here"},
      {"  neo  ", "eros,atira,aten,apollo", "blanks at the ends"},
  };
  for (const Row& r : rows) EXPECT_EQ(Chosen(r.text), r.chosen) << r.text << ": " << r.why;
}

TEST(Readers, ARefusalNamesThePlace) {
  // A message names the word before the fault and quotes the word found there, or quotes nothing
  // when the text has ended. The whole run-on word is quoted, as in "10.4and" and "=<", not just
  // its first wrong character.
  const Row rows[] = {
      {"H <= ", "a number expected after \"<=\"", "the issue's example"},
      {"H <= x", "a number expected after \"<=\", not \"x\"", ""},
      {"H <= 10.4and", "a number expected after \"<=\", not \"10.4and\"",
       "no blank needed, but no run-on"},
      {"H <= 1e9999", "a number expected after \"<=\", not \"1e9999\"", "beyond a double"},
      {"epoch > 2026-13-04", "a number expected after \">\", not \"2026-13-04\"", "no month 13"},
      {"H 12", "a comparison expected after \"H\", not \"12\"", ""},
      {"H =< 12", "a comparison expected after \"H\", not \"=<\"", ""},
      {"H", "a comparison expected after \"H\"", ""},
      {"neo pha", "\"and\" or \"or\" expected after \"neo\", not \"pha\"", ""},
      {"neo)", "\"and\" or \"or\" expected after \"neo\", not \")\"", ""},
      {"(neo", "\")\" expected after \"neo\"", ""},
      {"neo and", "a condition expected after \"and\"", ""},
      {"neo and or pha", "a condition expected after \"and\", not \"or\"", ""},
      {"12 > H", "a condition expected at the start, not \"12\"", "the field comes first"},
      {"", "a condition expected at the start", ""},
      {"neo & pha", "\"and\" or \"or\" expected after \"neo\", not \"&\"", ""},
      {"nea", "\"nea\" is no field or class", "a misspelt class"},
      {"h < 3", "\"h\" is no field or class", "field names are case-sensitive"},
      {"NEO", "\"NEO\" is no field or class", "so are class words"},
  };
  for (const Row& r : rows) {
    std::variant<Expression, std::string> parsed = Expression::Parse(r.text);
    // The assertion must come before the get below, which would throw if the text had parsed. It
    // also ends the test at the first row wrongly accepted, so later rows are then not tried.
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << r.text;
    EXPECT_EQ(std::get<std::string>(parsed), r.chosen) << r.text << ": " << r.why;
  }
}

TEST(Readers, NestingIsBoundedSoAHostileExpressionCannotExhaustTheStack) {
  // One parenthesis fewer than kMaxNesting is the deepest form accepted; the extra pair added
  // further down is refused.
  std::string deep(kMaxNesting - 1, '(');
  deep.append("neo").append(kMaxNesting - 1, ')');
  EXPECT_EQ(Chosen(deep), "eros,atira,aten,apollo");
  std::string nots;
  // Each "not" counts as a level just as a parenthesis does. With a limit of 64 there are 63 of
  // them, an odd number, so the whole means "not neo"; an odd limit would leave an even number and
  // turn the expected list round.
  for (std::size_t k = 0; k < kMaxNesting - 1; ++k) nots.append("not ");
  EXPECT_EQ(Chosen(nots + "neo"), "belt,halley,hyperbolic");
  EXPECT_EQ(Chosen("(" + deep + ")"), "refused: parentheses and \"not\" nest deeper than 64");
  // The most values the stack holds at once: each level waits with an "or" and an "and".
  std::string wide;
  // At each of the 63 levels pha and comet wait for the parenthesis to close, so 126 values are
  // pending when the innermost neo is reached.
  for (std::size_t k = 0; k + 1 < kMaxNesting; ++k) wide.append("pha or comet and (");
  wide.append("neo").append(kMaxNesting - 1, ')');
  EXPECT_EQ(Chosen(wide), "atira") << "pha, or a comet that is at last a neo: none";
}

TEST(Readers, SeveralExpressionsAreAllRequired) {
  Expression both = std::get<Expression>(Expression::Parse("neo"));
  // Of the four neos, eros passes with H 10.4 and atira with 16.9; aten has 19.2, and apollo's
  // 17.0 is not below 17. The comets are bright enough but fail the first expression.
  both.AndWith(std::get<Expression>(Expression::Parse("H < 17 or pha")));
  std::string names;
  for (const Object& o : Objects()) {
    if (both.Chooses(o.fields)) names.append(names.empty() ? "" : ",").append(o.name);
  }
  EXPECT_EQ(names, "eros,atira");
  // The needs of both expressions are united, and the flags, read by neo and by pha, appear once.
  EXPECT_EQ(both.needs(), Bit(Q::kFlags) | Bit(Q::kH));
  EXPECT_TRUE(Expression().Chooses(ObjectFields{})) << "no expression chooses every object";
}

// A reader fills what needs() names: a part of the orbit's size needs all of it.
TEST(Readers, NeedsNameWhatAReaderMustFill) {
  struct NeedsRow {
    const char* text;
    QuantitySet needs;
  };
  // Q alone asks for the whole orbit size because it is worked out from other elements, which
  // differ between the inputs. The word comet adds nothing, as the kind is not a quantity.
  const NeedsRow rows[] = {
      {"H < 3", Bit(Q::kH)},
      {"Q > 3", kOrbitSize},
      {"amor", kOrbitSize},
      {"critical or numbered", Bit(Q::kFlags) | Bit(Q::kNumber)},
      {"comet and epoch > 2026-01-04", Bit(Q::kEpoch)},
  };
  for (const NeedsRow& r : rows) {
    EXPECT_EQ(std::get<Expression>(Expression::Parse(r.text)).needs(), r.needs) << r.text;
  }
}

TEST(Readers, OrbitSizeIsDerivedFromWhatTheInputGives) {
  // Initialising ObjectFields from the builder runs its conversion, and with it the derivation.
  // Here q = 2.5 * 0.9, Q = 2.5 * 1.1 and P = 2.5^1.5.
  ObjectFields database = Make().Set(Q::ka, 2.5).Set(Q::ke, 0.1);
  EXPECT_DOUBLE_EQ(database.Value(Q::kq), 2.25);
  EXPECT_DOUBLE_EQ(database.Value(Q::kQ), 2.75);
  EXPECT_DOUBLE_EQ(database.Value(Q::kP), 3.952847075210474);
  // From the comet side a = 1.0 / (1 - 0.5) = 2, and then Q = 2 * 1.5 = 3.
  ObjectFields comet = Make(true).Set(Q::kq, 1.0).Set(Q::ke, 0.5);
  EXPECT_DOUBLE_EQ(comet.Value(Q::ka), 2.0);
  EXPECT_DOUBLE_EQ(comet.Value(Q::kQ), 3.0);
  // At e = 1 the divisor 1 - e is zero, so a, Q and P must stay missing instead of becoming
  // infinite.
  ObjectFields parabola = Make(true).Set(Q::kq, 1.0).Set(Q::ke, 1.0);
  EXPECT_FALSE(parabola.Has(Q::ka) || parabola.Has(Q::kQ) || parabola.Has(Q::kP));
  ObjectFields no_e = Make().Set(Q::ka, 2.5);
  EXPECT_FALSE(no_e.Has(Q::kq)) << "without e nothing is derived";
}

}  // namespace
}  // namespace kelvane::where
