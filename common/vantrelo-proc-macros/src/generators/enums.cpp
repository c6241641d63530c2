// The enum derives. Each takes the same road: parse the item, check that it
// is an enum and that every variant has the shape the derive accepts (the
// first failure ends the expansion, so nothing is built for a rejected
// item), then fill its arm template once per variant and wrap the arms in
// its output template. A derive states its checks as an EnumChecks table
// and its output as templates; the road itself is written once, below.
//
// The output must compile wherever the enum does, under `-D warnings` and
// `deny(missing_docs)`: the public items made here carry a `#[doc]`, and
// each impl carries `#[allow(deprecated)]`, since it names the enum and its
// variants with their own spans and a deprecated one would otherwise warn at
// the user's line. `match_each_variant!` expands in the user's code, beyond
// the reach of any attribute on an item made here, so there only the arms
// that name something deprecated carry the allow: the user's own expression
// in the other arms keeps its warnings.
#include "generators/enums.h"

#include <cstddef>

#include "base/text_view.h"
#include "generators/generators.h"
#include "item/attributes.h"
#include "item/item.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::enums {

using item::BodyKind;
using item::FieldSet;
using item::FieldShape;
using item::ItemInput;
using item::VariantInput;
using tokens::copied;
using tokens::fail;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

namespace {

// What a variant must look like for a derive to accept it.
enum class VariantRule {
  Any,
  // No field at all, whether or not a list is written: `A`, `A()`, `A {}`.
  NoFields,
  // No field list written: only `A`.
  Unit,
  // A tuple variant of exactly one field: `A(T)`.
  OneUnnamedField,
};

// An enum derive's checks, in the order they run. The item must parse
// (else "«parse_context»: Error(...)") and be an enum (else `not_an_enum`,
// its {} the item's name); then each variant in declaration order must keep
// `rule` (else `broken_rule`, its {}::{} the item's and the variant's
// names). Under OneUnnamedField a tuple variant with another number of
// fields fails the equality assertion with `wrong_count` ({}::{} has {}...).
struct EnumChecks {
  base::TextView parse_context;
  base::TextView not_an_enum;
  VariantRule rule = VariantRule::Any;
  base::TextView broken_rule = {};
  base::TextView wrong_count = {};
};

void check_variant(const EnumChecks& checks, const ItemInput& item,
                   const VariantInput& variant) {
  const FieldSet& fields = variant.fields;
  bool kept = true;
  switch (checks.rule) {
    case VariantRule::Any:
      break;
    case VariantRule::NoFields:
      kept = fields.has_no_fields();
      break;
    case VariantRule::Unit:
      kept = fields.shape == FieldShape::Unit;
      break;
    case VariantRule::OneUnnamedField:
      kept = fields.shape == FieldShape::Unnamed;
      if (kept && fields.size() != 1) {
        tokens::fail_unequal(
            tokens::format_message(checks.wrong_count,
                                   {item.name.text, variant.name.text,
                                    base::decimal(fields.size())}),
            fields.size(), 1);
      }
      break;
  }
  if (!kept) {
    fail(checks.broken_rule, {item.name.text, variant.name.text});
  }
}

// The item, once it has passed every check: what is built from it
// afterwards cannot fail.
ItemInput expect_enum(const TokenBuffer& input, const EnumChecks& checks) {
  ItemInput item = item::expect_item(input, checks.parse_context);
  if (item.body.kind != BodyKind::Enum) {
    fail(checks.not_an_enum, {item.name.text});
  }
  for (const VariantInput& variant : item.body.variants) {
    check_variant(checks, item, variant);
  }
  return item;
}

// The text an arm shows for a variant, from its name as written (a raw
// identifier keeps its `r#`), written into `out`.
using VariantText = void (*)(base::TextView name, base::Text& out);

void name_as_written(base::TextView name, base::Text& out) { out += name; }

// Keys compare with the input lowercased by `str::to_ascii_lowercase`, so
// only A to Z change; every other character, non-ASCII included, is kept.
// The runs between capitals are appended whole, not a character at a time.
void ascii_lowercase(base::TextView name, base::Text& out) {
  out.reserve_more(name.size());
  std::size_t run = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] >= 'A' && name[i] <= 'Z') {
      out += name.substr(run, i - run);
      out += static_cast<char>(name[i] - 'A' + 'a');
      run = i + 1;
    }
  }
  out += name.substr(run);
}

// `arm` filled for one variant: «Enum» is the item's name and «Variant» the
// variant's, both copied, and «text», when `text` is given, a string literal
// made from the variant's name; `shown` holds that text meanwhile.
void append_arm(TokenStream& arms, const Template& arm,
                tokens::CopiedTree enum_name, const VariantInput& variant,
                VariantText text, base::Text& shown) {
  shown.clear();
  if (text != nullptr) {
    text(variant.name.text, shown);
  }
  arm.expand_into(arms, {{"Enum", enum_name},
                         {"Variant", copied(variant.name.index)},
                         {"text", tokens::string_literal(shown)}});
}

// `arm` filled for every variant, in declaration order.
TokenStream variant_arms(const ItemInput& item, const Template& arm,
                         VariantText text = nullptr) {
  const tokens::CopiedTree enum_name = copied(item.name.index);
  TokenStream arms;
  base::Text shown;
  for (const VariantInput& variant : item.body.variants) {
    append_arm(arms, arm, enum_name, variant, text, shown);
  }
  return arms;
}

// Whether an arm for `variant` names something deprecated: the enum, the
// variant or its field (a deprecated variant deprecates its field too).
bool names_deprecated(const ItemInput& item, const VariantInput& variant) {
  const auto deprecated = [](base::View<item::AttributeInput> attributes) {
    return item::find_attribute(attributes, "deprecated") != nullptr;
  };
  if (deprecated(item.attributes) || deprecated(variant.attributes)) {
    return true;
  }
  for (const item::FieldInput& field : variant.fields.fields) {
    if (deprecated(field.attributes)) {
      return true;
    }
  }
  return false;
}

}  // namespace

// `to_str` and Display, printing each variant's name as written.
TokenStream enum_display(const TokenBuffer& input) {
  static constexpr EnumChecks kChecks{
      .parse_context = "unable to parse input",
      .not_an_enum =
          "EnumDisplay derive macro can only be applied to enums; {} is not "
          "an enum",
      .rule = VariantRule::NoFields,
      .broken_rule =
          "EnumDisplay macro only supports enums with only fieldless "
          "variants; {}::{} has fields",
  };
  const ItemInput item = expect_enum(input, kChecks);
  static const Template kArm("Self::#Variant => #text,");
  static const Template kOutput(R"(
      #[allow(deprecated)]
      impl #Enum {
          #[doc = "The variant's name, exactly as written."]
          pub fn to_str(&self) -> &'static str { match self { #arms } }
      }
      #[automatically_derived]
      #[allow(deprecated)]
      impl ::std::fmt::Display for #Enum {
          fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
              ::std::write!(__f, "{}", self.to_str())
          }
      })");
  return kOutput.expand({{"Enum", copied(item.name.index)},
                         {"arms", variant_arms(item, kArm, &name_as_written)}});
}

// FromStr matching each variant's name without regard to ASCII case; the
// error quotes the text as it was given.
TokenStream enum_from_str(const TokenBuffer& input) {
  static constexpr EnumChecks kChecks{
      .parse_context = "unable to parse input",
      .not_an_enum =
          "EnumFromStr derive macro can only be applied to enums; {} is not "
          "an enum",
      .rule = VariantRule::NoFields,
      .broken_rule =
          "EnumFromStr macro only supports enums with only fieldless "
          "variants; {}::{} has fields",
  };
  const ItemInput item = expect_enum(input, kChecks);
  static const Template kArm(
      "#text => ::std::result::Result::Ok(Self::#Variant),");
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl ::std::str::FromStr for #Enum {
          type Err = ::std::string::String;
          fn from_str(__s: &str) -> ::std::result::Result<Self, Self::Err> {
              match __s.to_ascii_lowercase().as_str() {
                  #arms
                  _ => ::std::result::Result::Err(::std::format!(#message, __s))
              }
          }
      })");
  // The {} is filled at run time, by the generated format!.
  base::Text message("invalid ");
  message += item.name.text;
  message += " string: '{}'";
  return kOutput.expand({{"Enum", copied(item.name.index)},
                         {"arms", variant_arms(item, kArm, &ascii_lowercase)},
                         {"message", tokens::string_literal(message)}});
}

// `ALL`: every variant once, in declaration order.
TokenStream enum_all(const TokenBuffer& input) {
  static constexpr EnumChecks kChecks{
      .parse_context = "Unable to parse input",
      .not_an_enum = "EnumAll only supports enums; {} is not an enum",
      .rule = VariantRule::Unit,
      .broken_rule =
          "EnumAll only supports enums with fieldless variants; {}::{} is not "
          "a fieldless variant",
  };
  const ItemInput item = expect_enum(input, kChecks);
  static const Template kElement("Self::#Variant,");
  static const Template kOutput(R"(
      #[allow(deprecated)]
      impl #Enum {
          #[doc = "Every variant, once each, in declaration order."]
          pub const ALL: [Self; #count] = [#elements];
      })");
  return kOutput.expand(
      {{"Enum", copied(item.name.index)},
       {"count", tokens::integer_literal(item.body.variants.size(),
                                         tokens::IntegerSuffix::Usize)},
       {"elements", variant_arms(item, kElement)}});
}

bool value_enum_should_skip(const ItemInput& item,
                            const item::VariantInput& variant) {
  for (const item::AttributeInput& attribute : variant.attributes) {
    if (!attribute.is("value_enum")) {
      continue;
    }
    // The whole list is read before `skip` counts, so `skip, hidden` fails.
    const item::WordSet words =
        tokens::expect(item::read_words(item.source, attribute, {"skip"},
                                        "Invalid value_enum meta"),
                       "Failed to parse value_enum attribute");
    if (item::has_word(words, 0)) {
      return true;
    }
  }
  return false;
}

// `::clap::ValueEnum`, each listed variant's value being its `to_str()`.
// Variant fields are not tested: a listed variant with fields makes code
// that does not compile, and a skipped one never reaches the output.
TokenStream custom_value_enum(const TokenBuffer& input) {
  static constexpr EnumChecks kChecks{
      .parse_context = "Unable to parse input",
      .not_an_enum = "CustomValueEnum only supports enums",
  };
  const ItemInput item = expect_enum(input, kChecks);
  static const Template kListed("#Enum::#Variant,");
  static const Template kArm(
      "Self::#Variant => ::std::option::Option::Some("
      "::clap::builder::PossibleValue::new(self.to_str())),");
  const tokens::CopiedTree enum_name = copied(item.name.index);
  TokenStream listed;
  TokenStream arms;
  base::Text shown;
  for (const VariantInput& variant : item.body.variants) {
    if (!value_enum_should_skip(item, variant)) {
      append_arm(listed, kListed, enum_name, variant, nullptr, shown);
      append_arm(arms, kArm, enum_name, variant, nullptr, shown);
    }
  }
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl ::clap::ValueEnum for #Enum {
          fn value_variants<'a>() -> &'a [Self] {
              const ALL: &[#Enum] = &[#listed];
              ALL
          }
          fn to_possible_value(&self) -> ::std::option::Option<::clap::builder::PossibleValue> {
              match self {
                  #arms
                  _ => ::std::option::Option::None
              }
          }
      })");
  return kOutput.expand(
      {{"Enum", enum_name}, {"listed", listed}, {"arms", arms}});
}

// `match_each_variant!`, a declarative macro matching every variant of an
// enum of one-field tuple variants with the same arm. It carries no export
// attribute: it is visible from the derive onward, by textual scope.
TokenStream match_each_variant_macro(const TokenBuffer& input) {
  static constexpr EnumChecks kChecks{
      .parse_context = "Unable to parse input",
      .not_an_enum = "{} is not an enum",
      .rule = VariantRule::OneUnnamedField,
      .broken_rule = "{}::{} should have unnamed fields",
      .wrong_count = "{}::{} has {} unnamed fields, expected 1",
  };
  const ItemInput item = expect_enum(input, kChecks);
  static const Template kPlain("#allow #Enum::#Variant($field) => $match_arm,");
  static const Template kWrapping(
      "#allow #Enum::#Variant($field) => #Enum::#Variant($match_arm),");
  static const Template kAllow("#[allow(deprecated)]");
  const tokens::CopiedTree enum_name = copied(item.name.index);
  TokenStream plain;
  TokenStream wrapping;
  for (const VariantInput& variant : item.body.variants) {
    const TokenStream allow =
        names_deprecated(item, variant) ? kAllow.expand() : TokenStream();
    const tokens::CopiedTree variant_name = copied(variant.name.index);
    kPlain.expand_into(
        plain,
        {{"allow", allow}, {"Enum", enum_name}, {"Variant", variant_name}});
    kWrapping.expand_into(
        wrapping,
        {{"allow", allow}, {"Enum", enum_name}, {"Variant", variant_name}});
  }
  // A call whose arm starts with `:` cannot match the first rule, since no
  // expression begins with `:`, and so reaches the second.
  static const Template kOutput(R"(
      macro_rules! match_each_variant {
          ($value:expr, $field:ident => $match_arm:expr) => {
              match $value { #plain }
          };
          ($value:expr, $field:ident => :variant($match_arm:expr)) => {
              match $value { #wrapping }
          };
      })");
  return kOutput.expand({{"plain", plain}, {"wrapping", wrapping}});
}

}  // namespace vantrelo::enums
