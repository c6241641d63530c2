// What the generators ask of an item's attributes: the reader of a helper
// attribute's argument list, `#[name(a, b::c, d)]`, shared by every helper
// attribute of the library, and which `cfg`s decide whether a field is
// compiled.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
#include "base/function_ref.h"
#include "base/text_view.h"
#include "item/item.h"
#include "tokens/errors.h"

namespace vantrelo::item {

// One entry of the list: a path, optionally with a leading `::`.
struct NestedPath {
  bool leading_colons = false;
  base::Array<Ident> segments;

  // True when the path is exactly the single identifier `name`.
  bool is(base::TextView name) const {
    return !leading_colons && segments.size() == 1 &&
           segments.front().text == name;
  }
};

// Called with each entry of a list; an error it returns stops the reading.
using EntryHandler =
    base::FunctionRef<base::Optional<tokens::MacroError>(const NestedPath&)>;

// Visits the entries of the attribute's list in order, and returns the
// first error, the reader's or the handler's, or nothing. The handler
// consumes nothing after the path, so an entry is a bare path.
base::Optional<tokens::MacroError> read_attribute_list(
    const tokens::TokenBuffer& tokens, const AttributeInput& attribute,
    EntryHandler handler);

// The words written in one helper attribute's list, as a set: bit i stands
// for the i-th word of the table the list was read against.
using WordSet = std::uint32_t;

constexpr bool has_word(WordSet set, unsigned word) {
  return (set >> word & 1U) != 0;
}

// The first attribute whose path is the single identifier `name`, or nullptr.
const AttributeInput* find_attribute(base::View<AttributeInput> attributes,
                                     base::TextView name);

// Reads the attribute's list, each entry of which must be the single
// identifier of one of `words` (at most 32); any other entry stops the
// reading with MacroError(invalid_message). Entries may repeat. Returns the
// set of the words written, or the first error.
tokens::Expected<WordSet> read_words(
    const tokens::TokenBuffer& tokens, const AttributeInput& attribute,
    std::initializer_list<base::TextView> words,
    base::TextView invalid_message);

// The attributes of `attributes` that decide whether what they are on is
// compiled, written again for a companion item that is to be compiled
// exactly when it is: each `cfg` whole, and of each `cfg_attr(predicate,
// ...)` the same cfg_attr holding only its `cfg`s and the nested cfg_attrs
// that hold one, a cfg_attr holding none left out. Its other attributes (a
// serde option, a doc) are not the companion's. Input tokens are copied;
// the parentheses and commas of a cfg_attr written again are made. A
// cfg_attr list without a predicate and a comma is left out: rustc rejects
// it where it is written.
tokens::TokenStream gating_cfgs(const tokens::TokenBuffer& tokens,
                                base::View<AttributeInput> attributes);

}  // namespace vantrelo::item
