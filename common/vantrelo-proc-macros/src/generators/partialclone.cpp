// PartialClone: `::vantrelo_common::frontend::PartialClone` built field by
// field, each field cloned, partially cloned or defaulted as its
// `#[partial_clone(...)]` says.
//
// The road: parse -> a union is rejected before any field is read -> the
// whole body, reading every field's mode in order before its fields are
// emitted (so an attribute error ends the expansion before generics are
// looked at) -> the impl, with the trait appended to every type parameter's
// bounds.
#include "generators/partialclone.h"

#include "base/array.h"
#include "generators/generators.h"
#include "item/attributes.h"
#include "item/generics.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::partialclone {

using tokens::Array;
using tokens::copied;
using tokens::fail;
using tokens::FieldInput;
using tokens::FieldSet;
using tokens::FieldShape;
using tokens::ItemInput;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;
using tokens::VariantInput;

namespace {

// The modes of a field list, in declaration order; the first malformed
// attribute ends the expansion before anything of the list is emitted.
Array<PartialCloneAttr> partial_clone_modes(const ItemInput& item,
                                            const FieldSet& fields) {
  Array<PartialCloneAttr> modes;
  modes.reserve_more(fields.size());
  for (const FieldInput& field : fields.fields) {
    modes.push_back(parse_partial_clone_attr(item, field));
  }
  return modes;
}

// The new value of a field whose current value `source` is: `&self.x` in a
// struct, the binding `x` in an enum arm.
TokenStream partial_clone_value(PartialCloneAttr mode,
                                const TokenStream& source) {
  static const Template kCloned("::std::clone::Clone::clone(#source)");
  static const Template kPartial(
      "::vantrelo_common::frontend::PartialClone::partial_clone(#source)");
  static const Template kDefaulted("::std::default::Default::default()");
  switch (mode) {
    case PartialCloneAttr::Cloned:
      return kCloned.expand({{"source", source}});
    case PartialCloneAttr::Partial:
      return kPartial.expand({{"source", source}});
    case PartialCloneAttr::Defaulted:
      break;
  }
  return kDefaulted.expand();
}

// `Self::V { a, b: _, } => Self::V { a: ..., b: ..., }`; the binding of a
// named field is its own name.
void partial_clone_named_arm(TokenStream& arms, const ItemInput& item,
                             const VariantInput& variant) {
  const Array<PartialCloneAttr> modes =
      partial_clone_modes(item, variant.fields);
  static const Template kBound("#field,");
  static const Template kIgnored("#field: _,");
  static const Template kInit("#field: #value,");
  TokenStream patterns;
  TokenStream inits;
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    const TokenStream field = copied(variant.fields.fields[i].name->index);
    (modes[i] == PartialCloneAttr::Defaulted ? kIgnored : kBound)
        .expand_into(patterns, {{"field", field}});
    kInit.expand_into(inits, {{"field", field},
                              {"value", partial_clone_value(modes[i], field)}});
  }
  static const Template kArm(
      "Self::#variant { #patterns } => Self::#variant { #inits },");
  kArm.expand_into(arms, {{"variant", copied(variant.name.index)},
                          {"patterns", patterns},
                          {"inits", inits}});
}

// `Self::V ( t0, _, ) => Self::V ( ..., ..., )`: a binding is named by the
// field's position whatever the modes of the fields before it.
void partial_clone_unnamed_arm(TokenStream& arms, const ItemInput& item,
                               const VariantInput& variant) {
  const Array<PartialCloneAttr> modes =
      partial_clone_modes(item, variant.fields);
  static const Template kBinding("#binding,");
  static const Template kValue("#value,");
  TokenStream bindings;
  TokenStream values;
  tokens::Text binding_name;
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    binding_name.clear();
    binding_name += "t";
    binding_name.append_number(i);
    const TokenStream binding =
        tokens::made_ident(modes[i] == PartialCloneAttr::Defaulted
                               ? tokens::TextView("_")
                               : tokens::TextView(binding_name));
    kBinding.expand_into(bindings, {{"binding", binding}});
    kValue.expand_into(values,
                       {{"value", partial_clone_value(modes[i], binding)}});
  }
  static const Template kArm(
      "Self::#variant ( #bindings ) => Self::#variant ( #values ),");
  kArm.expand_into(arms, {{"variant", copied(variant.name.index)},
                          {"bindings", bindings},
                          {"values", values}});
}

}  // namespace

PartialCloneAttr parse_partial_clone_attr(const ItemInput& item,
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
          item.source, *attribute, {"partial", "default"},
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

TokenStream partial_clone_struct_body(const ItemInput& item) {
  const FieldSet& fields = item.body.fields;
  static const Template kUnit("Self");
  if (fields.shape == FieldShape::Unit) {
    return kUnit.expand();
  }
  const Array<PartialCloneAttr> modes = partial_clone_modes(item, fields);
  // `&self.x`, or `&self.0` by position counting every field.
  static const Template kSource("&self.#member");
  static const Template kNamedEntry("#field: #value,");
  static const Template kUnnamedEntry("#value,");
  const bool named = fields.shape == FieldShape::Named;
  TokenStream entries;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldInput& field = fields.fields[i];
    const TokenStream member =
        named ? copied(field.name->index) : tokens::integer_literal(i);
    const TokenStream value =
        partial_clone_value(modes[i], kSource.expand({{"member", member}}));
    (named ? kNamedEntry : kUnnamedEntry)
        .expand_into(entries, {{"field", member}, {"value", value}});
  }
  static const Template kNamed("Self { #entries }");
  static const Template kUnnamed("Self ( #entries )");
  return (named ? kNamed : kUnnamed).expand({{"entries", entries}});
}

TokenStream partial_clone_enum_body(const ItemInput& item) {
  TokenStream arms;
  for (const VariantInput& variant : item.body.variants) {
    switch (variant.fields.shape) {
      case FieldShape::Named:
        partial_clone_named_arm(arms, item, variant);
        break;
      case FieldShape::Unnamed:
        partial_clone_unnamed_arm(arms, item, variant);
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
  const ItemInput item = tokens::expect_item(input, "Unable to parse input");
  TokenStream body;
  switch (item.body.kind) {
    case tokens::BodyKind::Union:
      fail("PartialClone does not support unions; {} is a union",
           {item.name.text});
    case tokens::BodyKind::Struct:
      body = partial_clone_struct_body(item);
      break;
    case tokens::BodyKind::Enum:
      body = partial_clone_enum_body(item);
      break;
  }

  static const Template kBound("::vantrelo_common::frontend::PartialClone");
  const tokens::ImplHeader header =
      tokens::split_for_impl(item, {.bound = kBound.expand()});
  static const Template kOutput(R"(
      impl #impl_generics ::vantrelo_common::frontend::PartialClone
          for #Name #type_generics #where_clause {
          fn partial_clone(&self) -> Self { #body }
      })");
  return kOutput.expand({{"impl_generics", header.impl_generics},
                         {"Name", header.name},
                         {"type_generics", header.type_generics},
                         {"where_clause", header.where_clause},
                         {"body", body}});
}

}  // namespace vantrelo::partialclone
