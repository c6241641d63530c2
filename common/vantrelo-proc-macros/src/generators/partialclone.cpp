// PartialClone: `::vantrelo_common::frontend::PartialClone` built field by
// field, each field cloned, partially cloned or defaulted as its
// `#[partial_clone(...)]` says.
//
// The road: parse -> a union is rejected before any field is read -> the
// whole body, reading every field's mode in order (so an attribute error
// ends the expansion before generics are looked at) -> the impl, with the
// trait appended to every type parameter's bounds.
#include "generators/partialclone.h"

#include "generators/generators.h"
#include "item/attributes.h"
#include "item/generics.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::partialclone {

using tokens::copied;
using tokens::fail;
using tokens::FieldInput;
using tokens::FieldSet;
using tokens::FieldShape;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;
using tokens::VariantInput;

namespace {

// The new value of a field whose current value `source` is: `&self.x` in a
// struct, the binding `x` in an enum arm.
void partial_clone_field_value(TokenStream& out, PartialCloneAttr mode,
                               const TokenStream& source) {
  static const Template kCloned("::std::clone::Clone::clone(#source)");
  static const Template kPartial(
      "::vantrelo_common::frontend::PartialClone::partial_clone(#source)");
  static const Template kDefaulted("::std::default::Default::default()");
  switch (mode) {
    case PartialCloneAttr::Cloned:
      kCloned.expand_into(out, {{"source", source}});
      break;
    case PartialCloneAttr::Partial:
      kPartial.expand_into(out, {{"source", source}});
      break;
    case PartialCloneAttr::Defaulted:
      kDefaulted.expand_into(out);
      break;
  }
}

// `Self::V { a, b: _, } => Self::V { a: ..., b: ..., }`; the binding of a
// named field is its own name.
void partial_clone_named_arm(TokenStream& arms, const TokenBuffer& input,
                             const VariantInput& variant) {
  TokenStream patterns;
  TokenStream inits;
  for (const FieldInput& field : variant.fields.fields) {
    const PartialCloneAttr mode = parse_partial_clone_attr(input, field);
    const TokenStream name = copied(field.name->index);
    static const Template kBound("#field,");
    static const Template kIgnored("#field: _,");
    (mode == PartialCloneAttr::Defaulted ? kIgnored : kBound)
        .expand_into(patterns, {{"field", name}});
    TokenStream value;
    partial_clone_field_value(value, mode, name);
    static const Template kInit("#field: #value,");
    kInit.expand_into(inits, {{"field", name}, {"value", value}});
  }
  static const Template kArm(
      "Self::#variant { #patterns } => Self::#variant { #inits },");
  kArm.expand_into(arms, {{"variant", copied(variant.name.index)},
                          {"patterns", patterns},
                          {"inits", inits}});
}

// `Self::V ( t0, _, ) => Self::V ( ..., ..., )`: a binding is named by the
// field's position whatever the modes of the fields before it.
void partial_clone_unnamed_arm(TokenStream& arms, const TokenBuffer& input,
                               const VariantInput& variant) {
  TokenStream bindings;
  TokenStream values;
  tokens::Text binding_name;
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    const PartialCloneAttr mode =
        parse_partial_clone_attr(input, variant.fields.fields[i]);
    binding_name.clear();
    binding_name += "t";
    binding_name.append_number(i);
    const TokenStream binding = tokens::made_ident(
        mode == PartialCloneAttr::Defaulted ? tokens::TextView("_")
                                            : tokens::TextView(binding_name));
    static const Template kEntry("#binding,");
    kEntry.expand_into(bindings, {{"binding", binding}});
    partial_clone_field_value(values, mode, binding);
    static const Template kComma(",");
    kComma.expand_into(values);
  }
  static const Template kArm(
      "Self::#variant ( #bindings ) => Self::#variant ( #values ),");
  kArm.expand_into(arms, {{"variant", copied(variant.name.index)},
                          {"bindings", bindings},
                          {"values", values}});
}

}  // namespace

PartialCloneAttr parse_partial_clone_attr(const TokenBuffer& input,
                                          const FieldInput& field) {
  const tokens::AttributeInput* attribute =
      tokens::find_attribute(field.attributes, "partial_clone");
  if (attribute == nullptr) {
    return PartialCloneAttr::Cloned;
  }
  constexpr unsigned kPartialWord = 0;
  constexpr unsigned kDefaultWord = 1;
  const tokens::WordSet words = tokens::expect(
      tokens::read_words(
          input, *attribute, {"partial", "default"},
          "nested partial_clone attribute must be 'partial' or 'default'"),
      "partial_clone attribute missing nested attribute of 'partial' or "
      "'default'");
  const bool partial = tokens::has_word(words, kPartialWord);
  const bool defaulted = tokens::has_word(words, kDefaultWord);
  if (partial && defaulted) {
    fail(
        "partial_clone has both 'partial' and 'default' attributes, expected "
        "exactly one");
  }
  if (!partial && !defaulted) {
    fail(
        "partial_clone attribute must have nested attribute of either "
        "'partial' or 'default'");
  }
  return partial ? PartialCloneAttr::Partial : PartialCloneAttr::Defaulted;
}

TokenStream partial_clone_struct_body(const TokenBuffer& input,
                                      const FieldSet& fields) {
  static const Template kUnit("Self");
  if (fields.shape == FieldShape::Unit) {
    return kUnit.expand();
  }
  TokenStream entries;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldInput& field = fields.fields[i];
    const PartialCloneAttr mode = parse_partial_clone_attr(input, field);
    // `&self.x`, or `&self.0` by position counting every field.
    static const Template kSource("&self.#member");
    const TokenStream source =
        kSource.expand({{"member", field.name ? copied(field.name->index)
                                              : tokens::integer_literal(i)}});
    if (field.name) {
      static const Template kName("#field:");
      kName.expand_into(entries, {{"field", copied(field.name->index)}});
    }
    partial_clone_field_value(entries, mode, source);
    static const Template kComma(",");
    kComma.expand_into(entries);
  }
  static const Template kNamed("Self { #entries }");
  static const Template kUnnamed("Self ( #entries )");
  return (fields.shape == FieldShape::Named ? kNamed : kUnnamed)
      .expand({{"entries", entries}});
}

TokenStream partial_clone_enum_body(const TokenBuffer& input,
                                    tokens::View<VariantInput> variants) {
  TokenStream arms;
  for (const VariantInput& variant : variants) {
    switch (variant.fields.shape) {
      case FieldShape::Named:
        partial_clone_named_arm(arms, input, variant);
        break;
      case FieldShape::Unnamed:
        partial_clone_unnamed_arm(arms, input, variant);
        break;
      case FieldShape::Unit: {
        static const Template kArm("Self::#variant => Self::#variant,");
        kArm.expand_into(arms, {{"variant", copied(variant.name.index)}});
        break;
      }
    }
  }
  static const Template kMatch("match self { #arms }");
  return kMatch.expand({{"arms", arms}});
}

TokenStream partial_clone(const TokenBuffer& input) {
  const tokens::ItemInput item =
      tokens::expect_item(input, "Unable to parse input");
  TokenStream body;
  switch (item.body.kind) {
    case tokens::BodyKind::Union:
      fail("PartialClone does not support unions; {} is a union",
           {item.name.text});
    case tokens::BodyKind::Struct:
      body = partial_clone_struct_body(input, item.body.fields);
      break;
    case tokens::BodyKind::Enum:
      body = partial_clone_enum_body(input, item.body.variants);
      break;
  }

  tokens::GenericsInput generics = item.generics;
  static const Template kBound("::vantrelo_common::frontend::PartialClone");
  tokens::append_bound(generics, kBound.expand());
  // The impl names the user's type and fields with their own spans: a
  // deprecated one would warn at the user's line but for the allow.
  static const Template kOutput(R"(
      #[allow(deprecated)]
      impl #impl_generics ::vantrelo_common::frontend::PartialClone
          for #Name #type_generics #where_clause {
          fn partial_clone(&self) -> Self { #body }
      })");
  return kOutput.expand(
      {{"impl_generics", tokens::impl_generics(input, generics)},
       {"Name", copied(item.name.index)},
       {"type_generics", tokens::type_generics(input, generics)},
       {"where_clause", tokens::where_clause(input, generics)},
       {"body", body}});
}

}  // namespace vantrelo::partialclone
