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

using base::Array;
using item::FieldInput;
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

// Where a field's current value is read from, which shapes its entry.
enum class Place {
  NamedStruct,     // `self.x`
  UnnamedStruct,   // `self.0`, by position
  NamedVariant,    // the arm's binding `__self_0` of the field `x: ...`
  UnnamedVariant,  // the arm's binding `__self_0`
};

const Template& by_mode(PartialCloneAttr mode, const Template& cloned,
                        const Template& partial, const Template& defaulted) {
  switch (mode) {
    case PartialCloneAttr::Cloned:
      return cloned;
    case PartialCloneAttr::Partial:
      return partial;
    case PartialCloneAttr::Defaulted:
      break;
  }
  return defaulted;
}

// A field's entry, with its comma: `#field` is the name, `#index` the
// position, `#binding` the arm's binding, as the place has them. A place's
// templates are lexed when an item first needs one of them.
const Template& partial_clone_entry(Place place, PartialCloneAttr mode) {
  switch (place) {
    case Place::NamedStruct: {
      static const Template kCloned(
          "#field: ::std::clone::Clone::clone(&self.#field),");
      static const Template kPartial(
          "#field: ::vantrelo_common::frontend::PartialClone::partial_clone("
          "&self.#field),");
      static const Template kDefaulted(
          "#field: ::std::default::Default::default(),");
      return by_mode(mode, kCloned, kPartial, kDefaulted);
    }
    case Place::UnnamedStruct: {
      static const Template kCloned(
          "::std::clone::Clone::clone(&self.#index),");
      static const Template kPartial(
          "::vantrelo_common::frontend::PartialClone::partial_clone("
          "&self.#index),");
      static const Template kDefaulted("::std::default::Default::default(),");
      return by_mode(mode, kCloned, kPartial, kDefaulted);
    }
    case Place::NamedVariant: {
      static const Template kCloned(
          "#field: ::std::clone::Clone::clone(#binding),");
      static const Template kPartial(
          "#field: ::vantrelo_common::frontend::PartialClone::partial_clone("
          "#binding),");
      static const Template kDefaulted(
          "#field: ::std::default::Default::default(),");
      return by_mode(mode, kCloned, kPartial, kDefaulted);
    }
    case Place::UnnamedVariant:
      break;
  }
  static const Template kCloned("::std::clone::Clone::clone(#binding),");
  static const Template kPartial(
      "::vantrelo_common::frontend::PartialClone::partial_clone(#binding),");
  static const Template kDefaulted("::std::default::Default::default(),");
  return by_mode(mode, kCloned, kPartial, kDefaulted);
}

// The arm's binding of the field at `position`, `__self_0`, or `_` when
// the field is defaulted: named by position whatever the modes of the
// fields before it. Never the field's own name, which a unit struct or a
// constant of that name in scope would turn into a pattern.
TokenStream partial_clone_binding(std::size_t position, PartialCloneAttr mode,
                                  base::Text& name) {
  if (mode == PartialCloneAttr::Defaulted) {
    return tokens::made_ident("_");
  }
  name.clear();
  name += "__self_";
  name.append_number(position);
  return tokens::made_ident(name);
}

// `Self::V { a: __self_0, b: _, } => Self::V { a: ..., b: ..., }`, or
// `Self::V ( __self_0, _, ) => Self::V ( ..., ..., )`: one road for both
// shapes, which differ only in their templates and the fields' names.
void partial_clone_variant_arm(TokenStream& arms, const ItemInput& item,
                               const VariantInput& variant) {
  const bool named = variant.fields.shape == FieldShape::Named;
  const Array<PartialCloneAttr> modes =
      partial_clone_modes(item, variant.fields);
  static const Template kNamedPattern("#field: #binding,");
  static const Template kUnnamedPattern("#binding,");
  TokenStream patterns;
  TokenStream values;
  base::Text binding_name;
  for (std::size_t i = 0; i < variant.fields.size(); ++i) {
    const TokenStream binding =
        partial_clone_binding(i, modes[i], binding_name);
    if (named) {
      const tokens::CopiedTree field =
          copied(variant.fields.fields[i].name->index);
      kNamedPattern.expand_into(patterns,
                                {{"field", field}, {"binding", binding}});
      partial_clone_entry(Place::NamedVariant, modes[i])
          .expand_into(values, {{"field", field}, {"binding", binding}});
    } else {
      kUnnamedPattern.expand_into(patterns, {{"binding", binding}});
      partial_clone_entry(Place::UnnamedVariant, modes[i])
          .expand_into(values, {{"binding", binding}});
    }
  }
  static const Template kNamedArm(
      "Self::#variant { #patterns } => Self::#variant { #values },");
  static const Template kUnnamedArm(
      "Self::#variant ( #patterns ) => Self::#variant ( #values ),");
  (named ? kNamedArm : kUnnamedArm)
      .expand_into(arms, {{"variant", copied(variant.name.index)},
                          {"patterns", patterns},
                          {"values", values}});
}

}  // namespace

PartialCloneAttr parse_partial_clone_attr(const ItemInput& item,
                                          const FieldInput& field) {
  const item::AttributeInput* attribute =
      item::find_attribute(field.attributes, "partial_clone");
  if (attribute == nullptr) {
    return PartialCloneAttr::Cloned;
  }
  constexpr unsigned kPartialWord = 0;
  constexpr unsigned kDefaultWord = 1;
  const item::WordSet words = tokens::expect(
      item::read_words(
          item.source, *attribute, {"partial", "default"},
          "nested partial_clone attribute must be 'partial' or 'default'"),
      "partial_clone attribute missing nested attribute of 'partial' or "
      "'default'");
  const bool partial = item::has_word(words, kPartialWord);
  const bool defaulted = item::has_word(words, kDefaultWord);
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
  const bool named = fields.shape == FieldShape::Named;
  TokenStream entries;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (named) {
      partial_clone_entry(Place::NamedStruct, modes[i])
          .expand_into(entries,
                       {{"field", copied(fields.fields[i].name->index)}});
    } else {
      // The position counts every field, whatever its mode.
      partial_clone_entry(Place::UnnamedStruct, modes[i])
          .expand_into(entries, {{"index", tokens::integer_literal(i)}});
    }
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
      case FieldShape::Unnamed:
        partial_clone_variant_arm(arms, item, variant);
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
  const ItemInput item = item::expect_item(input, "Unable to parse input");
  TokenStream body;
  switch (item.body.kind) {
    case item::BodyKind::Union:
      fail("PartialClone does not support unions; {} is a union",
           {item.name.text});
    case item::BodyKind::Struct:
      body = partial_clone_struct_body(item);
      break;
    case item::BodyKind::Enum:
      body = partial_clone_enum_body(item);
      break;
  }

  static const Template kBound("::vantrelo_common::frontend::PartialClone");
  const item::ImplHeader header =
      item::split_for_impl(item, {.bound = kBound.expand()});
  // The impl names the user's type and fields with their own spans: a
  // deprecated one would warn at the user's line but for the allow.
  static const Template kOutput(R"(
      #[automatically_derived]
      #[allow(deprecated)]
      impl #impl_generics ::vantrelo_common::frontend::PartialClone
          for #Name #type_generics #where_clause {
          fn partial_clone(&self) -> Self { #body }
      })");
  return kOutput.expand(header, {{"body", body}});
}

}  // namespace vantrelo::partialclone
