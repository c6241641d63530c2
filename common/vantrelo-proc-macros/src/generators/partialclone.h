// PartialClone's pieces, exposed for its tests; the derive itself is
// declared in generators.h.
#pragma once

#include "item/item.h"
#include "tokens/token_stream.h"

namespace vantrelo::partialclone {

// How one field's new value is made.
enum class PartialCloneAttr {
  Cloned,     // no `partial_clone` attribute: `Clone::clone`
  Partial,    // `#[partial_clone(partial)]`: the field's own `partial_clone`
  Defaulted,  // `#[partial_clone(default)]`: `Default::default()`
};

// The mode the first `partial_clone` attribute of the item's field chooses;
// a malformed attribute ends the expansion.
PartialCloneAttr parse_partial_clone_attr(const item::ItemInput& item,
                                          const item::FieldInput& field);

// The method body for a struct: a `Self` constructor of the struct's shape.
tokens::TokenStream partial_clone_struct_body(const item::ItemInput& item);

// The method body for an enum: a `match self` with one arm per variant.
tokens::TokenStream partial_clone_enum_body(const item::ItemInput& item);

}  // namespace vantrelo::partialclone
