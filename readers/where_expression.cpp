/*
 * Turns the text of a filter condition into a postfix program and runs that program on one
 * object's fields at a time. Parse builds a Parser, whose grammar methods call one another by
 * precedence ("or", then "and", then a single factor) and append each step once its operands are
 * complete. Beside the steps it gathers the quantities they read, so that a reader can fill only
 * those. DeriveOrbitSize has to run on the filled fields before Chooses, because the near-Earth
 * groups test values computed there. AndWith joins two finished programs without parsing again.
 */
#include "readers/where_expression.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "calendar/julian_date.h"
#include "text/number_text.h"

namespace kelvane::where {

namespace {

using Comparison = Expression::Comparison;
using Class = Expression::Class;
using Op = Expression::Step::Op;

struct Word {
  std::string_view text;
  Comparison comparison;
};
// The comparisons, as symbols and as the words that cmd, where < and > redirect, takes.
constexpr Word kComparisons[] = {
    {"<", Comparison::kLess},          {"<=", Comparison::kLessEqual},
    {">", Comparison::kGreater},       {">=", Comparison::kGreaterEqual},
    {"=", Comparison::kEqual},         {"!=", Comparison::kNotEqual},
    {"lt", Comparison::kLess},         {"le", Comparison::kLessEqual},
    {"gt", Comparison::kGreater},      {"ge", Comparison::kGreaterEqual},
    {"eq", Comparison::kEqual},        {"ne", Comparison::kNotEqual},
};

// needs holds what IsOf reads for the word, and Factor adds it to the expression's needs. It is 0
// for comet and minor-planet, which rest on the comet member that is set whatever the needs are.
struct ClassWord {
  std::string_view text;
  Class word;
  QuantitySet needs;
};
constexpr ClassWord kClasses[] = {
    {"neo", Class::kNeo, Bit(Quantity::kFlags)},
    {"km-neo", Class::kKmNeo, Bit(Quantity::kFlags)},
    {"pha", Class::kPha, Bit(Quantity::kFlags)},
    {"critical", Class::kCritical, Bit(Quantity::kFlags)},
    {"numbered", Class::kNumbered, Bit(Quantity::kNumber)},
    {"comet", Class::kComet, 0},
    {"minor-planet", Class::kMinorPlanet, 0},
    {"atira", Class::kAtira, kOrbitSize},
    {"aten", Class::kAten, kOrbitSize},
    {"apollo", Class::kApollo, kOrbitSize},
    {"amor", Class::kAmor, kOrbitSize},
};

// The near-Earth groups' bounds, AU: the Earth's perihelion and aphelion distances, and
// the outer perihelion distance of the Amors.
constexpr double kEarthPerihelion = 0.983;
constexpr double kEarthAphelion = 1.017;
constexpr double kAmorOuterPerihelion = 1.3;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// The hyphen keeps "km-neo" and "minor-planet" one token. It also makes "H-5" a single word, not a
// field followed by a number.
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c) || c == '-' || c == '_'; }
bool IsNumberChar(char c) { return IsWordChar(c) || c == '.' || c == '+'; }
bool IsOperatorChar(char c) { return c == '<' || c == '>' || c == '=' || c == '!'; }

struct Token {
  enum class Kind { kEnd, kWord, kNumber, kOperator, kOpen, kClose, kOther } kind;
  std::string_view text;
};

// A date YYYY-MM-DD as its Julian Date at 0h; none for any other text.
std::optional<double> DateOf(std::string_view text) {
  // The length is tested first, so that the fixed indexes here and below stay inside the text.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  for (std::size_t k : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!IsDigit(text[k])) return std::nullopt;
  }
  // Reads two digits at a time: "2026-01-04" gives 20 * 100 + 26 = 2026, then 1 and 4.
  auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
  const int year = two(0) * 100 + two(2);
  const int month = two(5);
  const int day = two(8);
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  return JulianDate(static_cast<float>(year), static_cast<float>(month),
                    static_cast<float>(day), 0, 0);
}

}  // namespace

// Recursive descent over the tokens of one expression, emitting the postfix program.
class Parser {
 public:
  // Loads the first token, so that the grammar methods start with current_ holding the token they
  // must judge. The tokens only view the caller's text, which must outlive the Parser; the
  // finished Expression keeps no view of it.
  explicit Parser(std::string_view text) : text_(text) { Advance(); }

  // Parses the whole text, then measures the stack the program needs. The result is moved out of
  // the members, so one Parser serves one call.
  std::variant<Expression, std::string> Run() {
    if (!Disjunction(0)) return std::move(error_);
    // The descent stops without an error at a token that cannot continue a condition, as at "pha"
    // in "neo pha", so leftover text has to be refused here.
    if (current_.kind != Token::Kind::kEnd) {
      Expected("\"and\" or \"or\"");
      return std::move(error_);
    }
    // Each comparison or class pushes a value, each "and" and "or" takes two and pushes
    // one.
    std::size_t depth = 0;
    // For "H < 5 or not neo and e > 0.5" the steps are H, neo, not, e, and, or. The depth runs 1,
    // 2, 2, 3, 2, 1, so depth_ becomes 3; "not" replaces the top value and leaves the depth alone.
    for (const Expression::Step& step : expression_.steps_) {
      if (step.op == Op::kCompare || step.op == Op::kClass) {
        expression_.depth_ = std::max(expression_.depth_, ++depth);
      } else if (step.op != Op::kNot) {
        --depth;
      }
    }
    return std::move(expression_);
  }

 private:
  // The token after the current one becomes current.
  void Advance() {
    // Saved before current_ is replaced, because Expected names it. On the first call current_ has
    // no text, so previous_ stays empty and a refusal says "at the start".
    previous_ = current_.text;
    while (rest_ < text_.size() && (text_[rest_] == ' ' || text_[rest_] == '\t')) ++rest_;
    const std::size_t start = rest_;
    Token::Kind kind = Token::Kind::kOther;
    if (rest_ == text_.size()) {
      kind = Token::Kind::kEnd;
    } else if (IsLetter(text_[rest_])) {
      kind = Token::Kind::kWord;
      while (rest_ < text_.size() && IsWordChar(text_[rest_])) ++rest_;
    } else if (IsDigit(text_[rest_]) || text_[rest_] == '.' || text_[rest_] == '-' ||
               text_[rest_] == '+') {
      // A number, a date or a text that is neither, to its end: "5.05", "2026-01-04",
      // "3x" (refused whole).
      kind = Token::Kind::kNumber;
      ++rest_;
      while (rest_ < text_.size() && IsNumberChar(text_[rest_])) ++rest_;
    } else if (IsOperatorChar(text_[rest_])) {
      // A run of operator characters is one token: "<=" is not split, and "=>" reaches Comparing
      // whole, matches no entry and is refused.
      kind = Token::Kind::kOperator;
      while (rest_ < text_.size() && IsOperatorChar(text_[rest_])) ++rest_;
    } else {
      // Parentheses are taken one character at a time, so "((" is two tokens.
      kind = text_[rest_] == '(' ? Token::Kind::kOpen
             : text_[rest_] == ')' ? Token::Kind::kClose
                                   : Token::Kind::kOther;
      ++rest_;
    }
    current_ = {kind, text_.substr(start, rest_ - start)};
  }

  bool IsWord(std::string_view word) const {
    return current_.kind == Token::Kind::kWord && current_.text == word;
  }

  // Sets the refusal: "<what> expected after "<previous word>"[, not "<word found>"]".
  bool Expected(std::string_view what) {
    // Must be called while the offending token is still current, or the message would name the
    // wrong words. It copies them, so it does not depend on the input text afterwards. The result
    // is false so that callers can return it directly.
    error_.assign(what).append(" expected ");
    if (previous_.empty()) {
      error_.append("at the start");
    } else {
      error_.append("after \"").append(previous_).append("\"");
    }
    if (current_.kind != Token::Kind::kEnd) {
      error_.append(", not \"").append(current_.text).append("\"");
    }
    return false;
  }

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  void Emit(Expression::Step step) { expression_.steps_.push_back(step); }

  // Emitting "or" after both operands gives postfix order, and the loop groups a chain from the
  // left. Each operand is a whole Conjunction, so "and" binds tighter: "neo or pha and comet"
  // becomes neo, pha, comet, and, or.
  bool Disjunction(std::size_t nesting) {
    if (!Conjunction(nesting)) return false;
    while (IsWord("or")) {
      Advance();
      if (!Conjunction(nesting)) return false;
      Emit({Op::kOr});
    }
    return true;
  }

  bool Conjunction(std::size_t nesting) {
    if (!Factor(nesting)) return false;
    while (IsWord("and")) {
      Advance();
      if (!Factor(nesting)) return false;
      Emit({Op::kAnd});
    }
    return true;
  }

  bool Factor(std::size_t nesting) {
    // Tested before any recursion, so it limits both the depth of these calls and the number of
    // values that can wait on the fixed stack of Chooses.
    if (nesting >= kMaxNesting) {
      return Fail("parentheses and \"not\" nest deeper than " + std::to_string(kMaxNesting));
    }
    if (IsWord("not")) {
      Advance();
      // Takes a single factor, not a conjunction, so "not neo and pha" means (not neo) and pha.
      if (!Factor(nesting + 1)) return false;
      Emit({Op::kNot});
      return true;
    }
    // Parentheses emit no step of their own; the order of the steps inside them already carries
    // the grouping.
    if (current_.kind == Token::Kind::kOpen) {
      Advance();
      if (!Disjunction(nesting + 1)) return false;
      if (current_.kind != Token::Kind::kClose) return Expected("\")\"");
      Advance();
      return true;
    }
    // "and" and "or" are word tokens too. Without this test they would be reported as unknown
    // fields, not as a missing condition.
    if (current_.kind != Token::Kind::kWord || IsWord("and") || IsWord("or")) {
      return Expected("a condition");
    }
    for (const ClassWord& c : kClasses) {
      if (current_.text != c.text) continue;
      Emit({.op = Op::kClass, .word = c.word});
      expression_.needs_ |= c.needs;
      Advance();
      return true;
    }
    // The index into kQuantityWords is cast to the Quantity, so the words must stand in the order
    // of the enum's values.
    for (std::size_t k = 0; k < kQuantities; ++k) {
      if (kQuantityWords[k].empty() || current_.text != kQuantityWords[k]) continue;
      return Comparing(static_cast<Quantity>(k));
    }
    // Built by appending: GCC warns of an overlap in "..." + string that cannot happen.
    std::string unknown("\"");
    return Fail(unknown.append(current_.text).append("\" is no field or class"));
  }

  // FIELD OP NUMBER, the field being current.
  bool Comparing(Quantity quantity) {
    // Moving past the field first makes it the previous word, so a refusal reads: a comparison
    // expected after "H".
    Advance();
    const Word* comparison = nullptr;
    if (current_.kind == Token::Kind::kOperator || current_.kind == Token::Kind::kWord) {
      for (const Word& w : kComparisons) {
        if (current_.text == w.text) comparison = &w;
      }
    }
    if (comparison == nullptr) return Expected("a comparison");
    Advance();
    double number = 0;
    if (current_.kind != Token::Kind::kNumber) return Expected("a number");
    // A date is taken for any field, not just epoch. It becomes a Julian Date here, once, so
    // Chooses compares plain numbers.
    if (const std::optional<double> date = DateOf(current_.text)) {
      number = *date;
    } else if (ConvertNumber(current_.text, number) != 0) {
      return Expected("a number");
    }
    Emit({.op = Op::kCompare, .quantity = quantity, .comparison = comparison->comparison,
          .number = number});
    // DeriveOrbitSize computes parts of the orbit's size from one another, and neither format's
    // number table supplies Q or P. Asking for Q alone would leave nothing to compute it from, so
    // one part asks for the whole set.
    expression_.needs_ |= (Bit(quantity) & kOrbitSize) != 0 ? kOrbitSize : Bit(quantity);
    Advance();
    return true;
  }

  std::string_view text_;
  std::size_t rest_ = 0;       // where the next token starts
  Token current_{Token::Kind::kEnd, {}};
  std::string_view previous_;  // the token before the current one; empty at the start
  Expression expression_;
  std::string error_;
};

std::variant<Expression, std::string> Expression::Parse(std::string_view text) {
  return Parser(text).Run();
}

void Expression::AndWith(const Expression& other) {
  if (other.steps_.empty()) return;
  // An empty program pushes no value, so an "and" after it would lack an operand and Chooses would
  // index below its stack. With nothing here yet, the other's steps are simply taken over.
  const bool both = !steps_.empty();
  // Evaluated after this one, the other's values stand above this one's result.
  depth_ = std::max(depth_, other.depth_ + (both ? 1 : 0));
  steps_.insert(steps_.end(), other.steps_.begin(), other.steps_.end());
  if (both) steps_.push_back({Step::Op::kAnd});
  needs_ |= other.needs_;
}

namespace {

bool Compare(double value, Comparison comparison, double number) {
  switch (comparison) {
    case Comparison::kLess: return value < number;
    case Comparison::kLessEqual: return value <= number;
    case Comparison::kGreater: return value > number;
    case Comparison::kGreaterEqual: return value >= number;
    case Comparison::kEqual: return value == number;
    case Comparison::kNotEqual: return value != number;
  }
  return false;
}

// Missing flags give false. The bits travel as a double, which holds every 32-bit integer exactly,
// so the cast restores them unchanged.
bool HasFlag(const ObjectFields& fields, std::uint32_t flag) {
  return fields.Has(Quantity::kFlags) &&
         (static_cast<std::uint32_t>(fields.Value(Quantity::kFlags)) & flag) != 0;
}

bool IsOf(const ObjectFields& f, Class word) {
  // Q is there only for a bound orbit, with a and q.
  const bool bound = f.Has(Quantity::kQ);
  const double a = f.Value(Quantity::ka);
  const double q = f.Value(Quantity::kq);
  const double Q = f.Value(Quantity::kQ);
  switch (word) {
    case Class::kNeo: return HasFlag(f, kNeoFlag);
    case Class::kKmNeo: return HasFlag(f, kKmNeoFlag);
    case Class::kPha: return HasFlag(f, kHazardousFlag);
    case Class::kCritical: return HasFlag(f, kCriticalFlag);
    case Class::kNumbered: return f.Has(Quantity::kNumber);
    case Class::kComet: return f.comet;
    case Class::kMinorPlanet: return !f.comet;
    // Q separates the two groups with a < 1: a = 0.9 with e = 0.05 gives Q = 0.945, an atira,
    // while e = 0.2 gives Q = 1.08, an aten.
    case Class::kAtira: return bound && a < 1 && Q < kEarthPerihelion;
    case Class::kAten: return bound && a < 1 && Q >= kEarthPerihelion;
    case Class::kApollo: return bound && a >= 1 && q <= kEarthAphelion;
    // Needs no test of a: a bound orbit has a >= q, so a is above 1.017 here. A q of exactly 1.017
    // belongs to apollo.
    case Class::kAmor: return bound && q > kEarthAphelion && q <= kAmorOuterPerihelion;
  }
  return false;
}

}  // namespace

// Runs the steps in order on a stack of truth values. A comparison on a missing field pushes
// false, which a later "not" turns into true.
bool Expression::Chooses(const ObjectFields& fields) const {
  std::array<bool, kMaxStack> stack;
  std::size_t top = 0;
  for (const Step& step : steps_) {
    switch (step.op) {
      case Step::Op::kCompare:
        stack[top++] = fields.Has(step.quantity) &&
                       Compare(fields.Value(step.quantity), step.comparison, step.number);
        break;
      case Step::Op::kClass:
        stack[top++] = IsOf(fields, step.word);
        break;
      case Step::Op::kAnd:
        --top;
        // Both operands have already been evaluated; the right one is on top, and the result
        // overwrites the left one's slot.
        stack[top - 1] = stack[top - 1] && stack[top];
        break;
      case Step::Op::kOr:
        --top;
        stack[top - 1] = stack[top - 1] || stack[top];
        break;
      case Step::Op::kNot:
        stack[top - 1] = !stack[top - 1];
        break;
    }
  }
  // An empty program leaves nothing on the stack and chooses every object; any other ends with its
  // single result in slot 0.
  return top == 0 || stack[0];
}

// Completes the orbit's size from e and either a or q; without e it changes nothing. A value that
// was read is kept, not recomputed. With q = 2 and e = 0.5, a is 2 / 0.5 = 4, Q is 4 * 1.5 = 6 and
// P is 4 * 2 = 8.
void DeriveOrbitSize(ObjectFields& fields) {
  if (!fields.Has(Quantity::ke)) return;
  const double e = fields.Value(Quantity::ke);
  if (fields.Has(Quantity::ka) && !fields.Has(Quantity::kq)) {
    fields.Set(Quantity::kq, fields.Value(Quantity::ka) * (1 - e));
  } else if (fields.Has(Quantity::kq) && !fields.Has(Quantity::ka) && e < 1) {
    fields.Set(Quantity::ka, fields.Value(Quantity::kq) / (1 - e));
  }
  // An orbit with e of 1 or more gets no Q or P, and IsOf relies on that: a present Q is its sign
  // of a bound orbit.
  if (!fields.Has(Quantity::ka) || !(e < 1)) return;
  const double a = fields.Value(Quantity::ka);
  fields.Set(Quantity::kQ, a * (1 + e));
  // Kepler's third law in years and AU.
  fields.Set(Quantity::kP, a * std::sqrt(a));
}

}  // namespace kelvane::where
