// Every generator of the library: the item's tokens in, the output out, or
// an ExpansionFailure thrown with the exact message.
//
// What the generators share in their templates:
// - Every trait impl carries `#[automatically_derived]`, as std's, serde's
//   and bincode's derives write it: lints about code as a person wrote it
//   (`single_use_lifetimes` on `impl<'a> Trait for B<'a>`, clippy's) then
//   leave it alone. Inherent impls never carry it: rustc rejects it there.
// - Every local, parameter and binding a template introduces has a `__`
//   name (`__f`, `__s`, `__value`, `__self_0`): the output resolves names
//   at the call site, where a unit struct or constant named `value` would
//   turn a binding `value` into a pattern matching it.

#pragma once

#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo {

namespace enums {
tokens::TokenStream enum_display(const tokens::TokenBuffer& input);
tokens::TokenStream enum_from_str(const tokens::TokenBuffer& input);
tokens::TokenStream enum_all(const tokens::TokenBuffer& input);
tokens::TokenStream custom_value_enum(const tokens::TokenBuffer& input);
tokens::TokenStream match_each_variant_macro(const tokens::TokenBuffer& input);
}  // namespace enums

namespace config {
tokens::TokenStream config_display(const tokens::TokenBuffer& input);
}  // namespace config

namespace encode {
tokens::TokenStream fake_encode(const tokens::TokenBuffer& input);
tokens::TokenStream fake_decode(const tokens::TokenBuffer& input);
}  // namespace encode

namespace partialclone {
tokens::TokenStream partial_clone(const tokens::TokenBuffer& input);
}  // namespace partialclone

namespace serialization {
// The attribute macro's item; the attribute's own tokens never reach it.
tokens::TokenStream deserialize_default_on_error(
    const tokens::TokenBuffer& input);
}  // namespace serialization

}  // namespace vantrelo
