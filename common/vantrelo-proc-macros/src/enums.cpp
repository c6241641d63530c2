// The enum derives. Each reads the parsed item, runs its checks in order
// (the first failure ends the expansion) and fills its template.
#include "generators.h"
#include "tokens/errors.h"
#include "tokens/item.h"
#include "tokens/quote.h"

namespace vantrelo::enums {

using tokens::BodyKind;
using tokens::copied;
using tokens::fail;
using tokens::ItemInput;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

// `to_str` and Display, printing each variant's name as written.
TokenStream enum_display(const TokenBuffer& input) {
  const ItemInput item = tokens::expect_item(input, "unable to parse input");
  if (item.body.kind != BodyKind::Enum) {
    fail(
        "EnumDisplay derive macro can only be applied to enums; {} is not "
        "an enum",
        {item.name.text});
  }
  TokenStream arms;
  for (const tokens::VariantInput& variant : item.body.variants) {
    if (!variant.fields.has_no_fields()) {
      fail(
          "EnumDisplay macro only supports enums with only fieldless "
          "variants; {}::{} has fields",
          {item.name.text, variant.name.text});
    }
    static const Template kArm("Self::#variant => #text,");
    kArm.expand_into(arms,
                     {{"variant", copied(variant.name.index)},
                      {"text", tokens::string_literal(variant.name.text)}});
  }
  static const Template kOutput(R"(
      impl #Enum { pub fn to_str(&self) -> &'static str { match self { #arms } } }
      impl ::std::fmt::Display for #Enum {
          fn fmt(&self, f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
              ::std::write!(f, "{}", self.to_str())
          }
      })");
  return kOutput.expand({{"Enum", copied(item.name.index)}, {"arms", arms}});
}

}  // namespace vantrelo::enums

namespace vantrelo::enums {

// Not built yet: each fails until its generator lands.
TokenStream enum_from_str(const TokenBuffer&) {
  fail("EnumFromStr is not built yet");
}
TokenStream enum_all(const TokenBuffer&) { fail("EnumAll is not built yet"); }
TokenStream custom_value_enum(const TokenBuffer&) {
  fail("CustomValueEnum is not built yet");
}
TokenStream match_each_variant_macro(const TokenBuffer&) {
  fail("MatchEachVariantMacro is not built yet");
}

}  // namespace vantrelo::enums
