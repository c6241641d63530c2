// What the generators ask of an item's attributes: the reader of a helper
// attribute's argument list, `#[name(a, b::c, d)]`, shared by every helper
// attribute of the library, and which `cfg`s decide whether a field is
// compiled.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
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

// Reads the entries of an attribute's list in order, one per call of
// `next`, so that the caller decides after each whether to go on. An entry
// is a bare path: nothing after it is read but the comma before the next.
class AttributeListReader {
 public:
  AttributeListReader(const tokens::TokenBuffer& tokens,
                      const AttributeInput& attribute);

  // The next entry, written into `entry`: true; false at the end of the
  // list, or at the first error, which `error` then holds.
  bool next(NestedPath& entry);
  // Why the reading stopped early: the attribute has no parenthesised
  // list, or an entry or the separator after one is malformed.
  base::Optional<tokens::MacroError>& error() { return error_; }

 private:
  const tokens::TokenBuffer& tokens_;
  tokens::TokenIndex at_ = 0;
  tokens::TokenIndex end_ = 0;
  // A comma must come before the next entry.
  bool after_entry_ = false;
  base::Optional<tokens::MacroError> error_;
};

// The words written in one helper attribute's list, as a set: bit i stands
// for the i-th word of the table the list was read against.
using WordSet = std::uint32_t;

constexpr bool has_word(WordSet set, unsigned word) {
  return (set >> word & 1U) != 0;
}

// The first attribute whose path is the single identifier `name` (plain or
// raw), or nullptr.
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
