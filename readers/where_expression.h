#pragma once
// The expressions of --where: which objects a run converts, by what their element sets
// say. An expression is parsed once, from the command line, into a short postfix program
// that is run for every line of the input.
//
//   expression := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "not" factor | "(" expression ")" | CLASS | FIELD OP NUMBER
//   FIELD      := H G a e i q Q P M peri node n epoch U obs opp number   (Quantity)
//   OP         := < <= > >= = !=   or the words  lt le gt ge eq ne
//   NUMBER     := a number by the number-text rule, or a date YYYY-MM-DD (its Julian
//                 Date at 0h, for epoch)
//   CLASS      := neo km-neo pha critical   (the database's flags)
//                 numbered comet minor-planet
//                 atira aten apollo amor    (the near-Earth groups, by the elements)
//
// Notes: 1. Words are case-sensitive, as written here (q and Q are two fields). Blanks
//           separate words and may stand around the others: "H<=12" is "H <= 12".
//        2. A comparison whose field the line does not have is false, and so is a flag
//           class of a line without flags (the comet file): "not" of either is true.
//        3. The near-Earth groups need a bound orbit (e < 1): atira a < 1 and Q < 0.983;
//           aten a < 1 and Q >= 0.983; apollo a >= 1 and q <= 1.017; amor 1.017 < q <=
//           1.3. They are told by the elements alone, for comets too.
//        4. Parentheses and "not" nest at most kMaxNesting deep.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "readers/object_fields.h"

namespace kelvane::where {

// How deep parentheses and "not" may nest.
inline constexpr std::size_t kMaxNesting = 64;

class Expression {
 public:
  // An expression that chooses every object.
  Expression() = default;

  // The expression of text, or why it is refused, naming the place by the word before
  // it (or "at the start") and the word found there: a number expected after "<=";
  // "and" or "or" expected after "neo", not "pha"; "nea" is no field or class.
  static std::variant<Expression, std::string> Parse(std::string_view text);

  // This expression and other: the objects both choose.
  void AndWith(const Expression& other);

  // The quantities the program reads; a reader fills these at least. The orbit's size
  // comes whole (kOrbitSize) when any part of it is needed.
  QuantitySet needs() const { return needs_; }

  // Whether the object of fields is chosen.
  // Given: fields, with every quantity of needs() filled where the line has it.
  bool Chooses(const ObjectFields& fields) const;

  enum class Comparison : std::uint8_t { kLess, kLessEqual, kGreater, kGreaterEqual, kEqual,
                                         kNotEqual };
  enum class Class : std::uint8_t { kNeo, kKmNeo, kPha, kCritical, kNumbered, kComet,
                                    kMinorPlanet, kAtira, kAten, kApollo, kAmor };

  // One step of the postfix program.
  struct Step {
    enum class Op : std::uint8_t { kCompare, kClass, kAnd, kOr, kNot } op;
    Quantity quantity = Quantity::kH;  // kCompare
    Comparison comparison = Comparison::kEqual;
    Class word = Class::kNeo;          // kClass
    double number = 0;                 // kCompare: the right-hand side
  };

 private:
  friend class Parser;
  std::vector<Step> steps_;  // empty: every object
  QuantitySet needs_ = 0;
  std::size_t depth_ = 0;  // the most values on the evaluation stack at once
};

// The most values the evaluation stack holds: each level of nesting keeps at most the
// left-hand sides of one "or" and one "and" waiting, and AndWith one more.
inline constexpr std::size_t kMaxStack = 2 * (kMaxNesting + 1) + 2;

}  // namespace kelvane::where
