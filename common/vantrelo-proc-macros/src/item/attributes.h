// The reader of a helper attribute's argument list, `#[name(a, b::c, d)]`,
// shared by every helper attribute of the library.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
#include "base/text_view.h"
#include "item/item.h"
#include "tokens/errors.h"

namespace vantrelo::tokens {

// One entry of the list: a path, optionally with a leading `::`.
struct NestedPath {
  bool leading_colons = false;
  Array<Ident> segments;

  // True when the path is exactly the single identifier `name`.
  bool is(TextView name) const {
    return !leading_colons && segments.size() == 1 &&
           segments.front().text == name;
  }
};

namespace detail {
template <typename T>
struct Unreferenced {
  using Type = T;
};
template <typename T>
struct Unreferenced<T&> {
  using Type = T;
};
template <typename T>
struct Unreferenced<T&&> {
  using Type = T;
};
using EntryHandler = Optional<MacroError> (*)(void* context,
                                              const NestedPath& entry);
Optional<MacroError> read_attribute_list(const TokenBuffer& tokens,
                                         const AttributeInput& attribute,
                                         void* context, EntryHandler handler);
}  // namespace detail

// Visits the entries of the attribute's list in order. `handler` takes a
// `const NestedPath&` and returns `Optional<MacroError>`: an error stops
// the reading and is returned. Returns nothing on success. The handler
// consumes nothing after the path, so an entry is a bare path.
template <typename Handler>
Optional<MacroError> read_attribute_list(const TokenBuffer& tokens,
                                         const AttributeInput& attribute,
                                         Handler&& handler) {
  using H = typename detail::Unreferenced<Handler>::Type;
  return detail::read_attribute_list(
      tokens, attribute, const_cast<void*>(static_cast<const void*>(&handler)),
      [](void* context, const NestedPath& entry) {
        return (*static_cast<H*>(context))(entry);
      });
}

// The words written in one helper attribute's list, as a set: bit i stands
// for the i-th word of the table the list was read against.
using WordSet = std::uint32_t;

constexpr bool has_word(WordSet set, unsigned word) {
  return (set >> word & 1U) != 0;
}

// The first attribute whose path is the single identifier `name`, or nullptr.
const AttributeInput* find_attribute(View<AttributeInput> attributes,
                                     TextView name);

// Reads the attribute's list, each entry of which must be the single
// identifier of one of `words` (at most 32); any other entry stops the
// reading with MacroError(invalid_message). Entries may repeat. Returns the
// set of the words written, or the first error.
Expected<WordSet> read_words(const TokenBuffer& tokens,
                             const AttributeInput& attribute,
                             std::initializer_list<TextView> words,
                             TextView invalid_message);

}  // namespace vantrelo::tokens
