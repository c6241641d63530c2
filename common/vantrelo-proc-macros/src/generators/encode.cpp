// FakeEncode and FakeDecode: bincode 2's traits for a type that travels in
// encoded data but carries nothing worth saving. Encoding writes nothing;
// decoding reads nothing and returns `Self::default()`.
//
// The road: parse (any struct, enum or union is accepted; only the name and
// the generics are read) -> split the generics for the headers -> the impls.
// The decode headers take their parameter lists from splits with `Context`,
// and `'de` before it, put in front; the rendering puts lifetimes first, so
// `'de` and the item's lifetimes lead. No bound is added: whatever
// `Self::default()` needs comes from the item's own bounds.
#include "generators/generators.h"
#include "item/generics.h"
#include "item/item.h"
#include "tokens/quote.h"

namespace vantrelo::encode {

using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

TokenStream fake_encode(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect_item(input, "Unable to parse input");
  const tokens::ImplHeader header = tokens::split_for_impl(item);
  static const Template kOutput(R"(
      impl #impl_generics ::bincode::Encode for #Name #type_generics #where_clause {
          fn encode<E: ::bincode::enc::Encoder>(&self, _encoder: &mut E)
              -> ::std::result::Result<(), ::bincode::error::EncodeError> {
              ::std::result::Result::Ok(())
          }
      })");
  return kOutput.expand({{"impl_generics", header.impl_generics},
                         {"Name", header.name},
                         {"type_generics", header.type_generics},
                         {"where_clause", header.where_clause}});
}

TokenStream fake_decode(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect_item(input, "Unable to parse input");
  // The type is named with its own parameters; only the parameter lists
  // after `impl` have `Context`, and `'de`, in front.
  const tokens::ImplHeader header = tokens::split_for_impl(item);
  const tokens::ImplHeader decode =
      tokens::split_for_impl(item, {.front = {"Context"}});
  const tokens::ImplHeader borrow_decode =
      tokens::split_for_impl(item, {.front = {"'de", "Context"}});
  // `Context = Context>>`: the template lexer makes `>>` one joint pair,
  // closing both the trait's arguments and the method's parameters.
  static const Template kOutput(R"(
      impl #decode_impl_generics ::bincode::Decode<Context>
          for #Name #type_generics #where_clause {
          fn decode<D: ::bincode::de::Decoder<Context = Context>>(_decoder: &mut D)
              -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
              ::std::result::Result::Ok(Self::default())
          }
      }
      impl #borrow_decode_impl_generics ::bincode::BorrowDecode<'de, Context>
          for #Name #type_generics #where_clause {
          fn borrow_decode<D: ::bincode::de::BorrowDecoder<'de, Context = Context>>(
              _decoder: &mut D)
              -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
              ::std::result::Result::Ok(Self::default())
          }
      })");
  return kOutput.expand(
      {{"decode_impl_generics", decode.impl_generics},
       {"borrow_decode_impl_generics", borrow_decode.impl_generics},
       {"Name", header.name},
       {"type_generics", header.type_generics},
       {"where_clause", header.where_clause}});
}

}  // namespace vantrelo::encode
