// The edits generators make on a copy of an item's generics, and the three
// renderings copied into implementation headers.
#pragma once

#include "base/text_view.h"
#include "item/item.h"
#include "tokens/token_stream.h"

namespace vantrelo::tokens {

// Inserts a parameter made at the call site before the first one: a
// lifetime when `name` starts with `'` (`'de`), else a type parameter
// (`Context`). A comma made at the call site follows it unless the list was
// empty.
void insert_front(GenericsInput& generics, TextView name);

// Appends `bound` (made tokens, such as `::std::fmt::Display`) to every type
// parameter, after a `+` made at the call site unless its bound list is
// empty or already ends with `+`. Lifetimes, consts and the where clause are
// left alone.
void append_bound(GenericsInput& generics, const TokenStream& bound);

// `<'a, T: Clone, const N: usize>`: what follows `impl`; lifetimes first,
// defaults dropped. Nothing when there are no parameters.
TokenStream impl_generics(const TokenBuffer& tokens,
                          const GenericsInput& generics);

// `<'a, T, N>`: what follows the type's name. Nothing when there are no
// parameters.
TokenStream type_generics(const TokenBuffer& tokens,
                          const GenericsInput& generics);

// `where` and the predicates as written, or nothing when there is no
// predicate.
TokenStream where_clause(const TokenBuffer& tokens,
                         const GenericsInput& generics);

}  // namespace vantrelo::tokens
