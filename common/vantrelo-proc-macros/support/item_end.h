// Where an item ends among a file's trees, for the tools that cut items out
// of whole files to hand each over as the compiler would (the expander, the
// corpus tool).
#pragma once

#include <optional>

#include "tokens/token_buffer.h"

namespace vantrelo::support {

// Whether record i (before end) is `struct`, `enum` or `union` followed by a
// name: the start of an item a derive takes, past its attributes and
// visibility. `union` is an ordinary identifier anywhere else.
bool is_item_keyword(const tokens::TokenBuffer& t, tokens::TokenIndex i,
                     tokens::TokenIndex end);

// The record after the item whose first record past its attributes is
// `first`, or nothing when `end` or the close of the enclosing group comes
// first. A struct, enum or union (`first` its keyword) ends with its brace
// group, or with `;` after a tuple or unit struct; anything else at the
// first `;` or brace group. Both count only outside angle brackets, counted
// per `<` and `>` punct as the item parser counts them, with `->` skipped; a
// `>` with no `<` open (`1 > 2` in a constant) closes nothing, so that it
// cannot hide the end. Groups are skipped whole.
std::optional<tokens::TokenIndex> item_end(const tokens::TokenBuffer& t,
                                           tokens::TokenIndex first,
                                           tokens::TokenIndex end);

}  // namespace vantrelo::support
