// The expressions of --where on arbitrary text. Whatever the text: Parse returns an
// expression or a refusal, never more; an accepted expression chooses the same objects
// every time, "not (E)" chooses exactly the others, and "(E) and (E)" and "(E) or (E)"
// exactly its own, over objects with every field, with none, and with a few.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz/fuzz_support.h"
#include "readers/where_expression.h"
#include "readers/object_fields.h"

namespace kelvane::fuzz {
namespace {

using where::Expression;
using where::ObjectFields;
using where::Quantity;

// Objects that meet every kind of comparison: all fields present, none, and some.
ObjectFields Object(int k) {
  ObjectFields fields;
  fields.comet = k % 2 == 1;
  if (k == 1) return fields;
  for (std::size_t q = 0; q < where::kQuantities; ++q) {
    if (k == 2 && q % 3 != 0) continue;
    fields.Set(static_cast<Quantity>(q), k == 0 ? 0.5 * static_cast<double>(q) : 0x1803);
  }
  return fields;
}
constexpr int kObjects = 3;

const Expression* Parsed(const std::variant<Expression, std::string>& parsed) {
  return std::get_if<Expression>(&parsed);
}

}  // namespace
}  // namespace kelvane::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvane::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::variant<Expression, std::string> parsed = Expression::Parse(text);
  const Expression* e = Parsed(parsed);
  if (e == nullptr) {
    if (std::get<std::string>(parsed).empty()) Finding("a refusal that says nothing: " + text);
    return 0;
  }
  // Wrapped once more, a text at the nesting bound is refused: nothing to compare then.
  const auto negated = Expression::Parse("not (" + text + ")");
  const auto twice = Expression::Parse("(" + text + ") and (" + text + ")");
  const auto either = Expression::Parse("(" + text + ") or (" + text + ")");
  for (int k = 0; k < kObjects; ++k) {
    const ObjectFields fields = Object(k);
    const bool chosen = e->Chooses(fields);
    if (e->Chooses(fields) != chosen) Finding("two answers for one object: " + text);
    if (const Expression* n = Parsed(negated); n != nullptr && n->Chooses(fields) == chosen) {
      Finding("not (E) chooses as E does: " + text);
    }
    if (const Expression* t = Parsed(twice); t != nullptr && t->Chooses(fields) != chosen) {
      Finding("(E) and (E) differs from E: " + text);
    }
    if (const Expression* o = Parsed(either); o != nullptr && o->Chooses(fields) != chosen) {
      Finding("(E) or (E) differs from E: " + text);
    }
  }
  return 0;
}
