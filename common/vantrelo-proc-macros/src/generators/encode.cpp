// FakeEncode and FakeDecode: bincode 2's traits for a type that travels in
// encoded data but carries nothing worth saving. Encoding writes nothing;
// decoding reads nothing and returns `Self::default()`.
//
// The road: parse (any struct, enum or union is accepted; only the name and
// the generics are read) -> render the generics -> the impls. The decode
// headers take their parameter lists from copies of the generics with
// `Context`, and then `'de`, inserted at the front; the rendering puts
// lifetimes first, so `'de` and the item's lifetimes lead. No bound is added:
// whatever `Self::default()` needs comes from the item's own bounds.
#include "generators/generators.h"
#include "item/generics.h"
#include "item/item.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::encode {

using tokens::copied;
using tokens::GenericsInput;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

TokenStream fake_encode(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect_item(input, "Unable to parse input");
  static const Template kOutput(R"(
      impl #impl_generics ::bincode::Encode for #Name #type_generics #where_clause {
          fn encode<E: ::bincode::enc::Encoder>(&self, _encoder: &mut E)
              -> ::std::result::Result<(), ::bincode::error::EncodeError> {
              ::std::result::Result::Ok(())
          }
      })");
  return kOutput.expand(
      {{"impl_generics", tokens::impl_generics(input, item.generics)},
       {"Name", copied(item.name.index)},
       {"type_generics", tokens::type_generics(input, item.generics)},
       {"where_clause", tokens::where_clause(input, item.generics)}});
}

TokenStream fake_decode(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect_item(input, "Unable to parse input");
  const TokenStream name = copied(item.name.index);
  const TokenStream type_generics = tokens::type_generics(input, item.generics);
  const TokenStream where_clause = tokens::where_clause(input, item.generics);

  GenericsInput decode_generics = item.generics;
  tokens::insert_front(decode_generics, "Context");
  GenericsInput borrow_decode_generics = decode_generics;
  tokens::insert_front(borrow_decode_generics, "'de");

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
      {{"decode_impl_generics", tokens::impl_generics(input, decode_generics)},
       {"borrow_decode_impl_generics",
        tokens::impl_generics(input, borrow_decode_generics)},
       {"Name", name},
       {"type_generics", type_generics},
       {"where_clause", where_clause}});
}

}  // namespace vantrelo::encode
