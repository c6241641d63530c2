// FakeEncode and FakeDecode: bincode 2's traits for a type that travels in
// encoded data but carries nothing worth saving. Encoding writes nothing;
// decoding reads nothing and returns `Self::default()`.
//
// The road: parse (any struct, enum or union is accepted; only the name and
// the generics are read) -> split the generics for the headers -> the impls.
// The decode headers take their parameter lists from splits with
// `__Context`, and `'__de` before it, put in front; the rendering puts
// lifetimes first, so `'__de` and the item's lifetimes lead. No bound is
// added: whatever `Self::default()` needs comes from the item's own bounds.
//
// Every parameter the impls and their methods introduce (`__E`, `__D`,
// `__Context`, `'__de`, `__encoder`, `__decoder`) has a name no user
// writes, as serde's and bincode's own derives do: the item's parameters,
// which may well be `E`, `D`, `Context` or `'de`, share their scope, and a
// unit struct named `encoder` would turn a binding of that name into a
// pattern. Each impl names the item with its own span, so it carries
// `#[allow(deprecated)]`: a deprecated item would warn at the user's line.
#include "generators/generators.h"
#include "item/generics.h"
#include "item/item.h"
#include "tokens/quote.h"

namespace vantrelo::encode {

using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

TokenStream fake_encode(const TokenBuffer& input) {
  const item::ItemInput item =
      item::expect_item(input, "Unable to parse input");
  const item::ImplHeader header = item::split_for_impl(item);
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl #impl_generics ::bincode::Encode for #Name #type_generics #where_clause {
          fn encode<__E: ::bincode::enc::Encoder>(&self, __encoder: &mut __E)
              -> ::std::result::Result<(), ::bincode::error::EncodeError> {
              ::std::result::Result::Ok(())
          }
      })");
  return kOutput.expand(header);
}

TokenStream fake_decode(const TokenBuffer& input) {
  const item::ItemInput item =
      item::expect_item(input, "Unable to parse input");
  // The type is named with its own parameters; only the parameter lists
  // after `impl` have `__Context`, and `'__de`, in front, each impl its own,
  // so the header's `#impl_generics` is not inserted.
  const item::ImplHeader header = item::split_for_impl(item);
  const TokenStream decode_impl_generics =
      item::impl_generics(item, {.front = {"__Context"}});
  const TokenStream borrow_decode_impl_generics =
      item::impl_generics(item, {.front = {"'__de", "__Context"}});
  // `Context = __Context>>`: the template lexer makes `>>` one joint pair,
  // closing both the trait's arguments and the method's parameters.
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl #decode_impl_generics ::bincode::Decode<__Context>
          for #Name #type_generics #where_clause {
          fn decode<__D: ::bincode::de::Decoder<Context = __Context>>(__decoder: &mut __D)
              -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
              ::std::result::Result::Ok(Self::default())
          }
      }
      #[automatically_derived]
      #[allow(deprecated)]
      impl #borrow_decode_impl_generics ::bincode::BorrowDecode<'__de, __Context>
          for #Name #type_generics #where_clause {
          fn borrow_decode<__D: ::bincode::de::BorrowDecoder<'__de, Context = __Context>>(
              __decoder: &mut __D)
              -> ::std::result::Result<Self, ::bincode::error::DecodeError> {
              ::std::result::Result::Ok(Self::default())
          }
      })");
  return kOutput.expand(
      header, {{"decode_impl_generics", decode_impl_generics},
               {"borrow_decode_impl_generics", borrow_decode_impl_generics}});
}

}  // namespace vantrelo::encode
