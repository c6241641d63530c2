// deserialize_default_on_error: rewrites a serde-deserialized struct so that a
// field whose value fails to deserialize takes the value the struct's Default
// gives it, and the error is logged.
//
// The road: parse as a struct definition (any failure is the one fixed
// message) -> no generic parameters -> for each field, which must be named:
// a private fallback function, and the field again with a `deserialize_with`
// attribute naming it -> a derive follows the attribute -> the functions,
// then the struct with a brace body. A function gets its field's `cfg`s,
// also those a `cfg_attr` carries, so that it is compiled exactly when the
// field is.
// The output replaces the item, so everything kept of the struct is copied
// from the input and keeps its span; the where clause and the form of the
// body are not kept.
//
// A function names the struct and its field with their own spans, so it
// carries `#[allow(deprecated)]`: a deprecated struct or field would
// otherwise warn at the user's line. Its parameters, `'__de`, `__D` and
// `__deserializer`, and its locals have names no user writes: the field's
// type is written in their scope, and a unit struct named `value` would
// turn a binding `value` into a pattern. It is `#[doc(hidden)]`: no reader
// of the crate's private documentation needs it beside the struct.
#include <cstdint>

#include "base/array.h"
#include "base/text_view.h"
#include "generators/generators.h"
#include "item/item.h"
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::serialization {

using item::FieldInput;
using tokens::copied;
using tokens::fail;
using tokens::Template;
using tokens::TokenBuffer;
using tokens::TokenStream;

namespace {

// A raw identifier prints as `r#type`, which cannot stand inside another
// identifier; the function is named from the bare word instead.
base::TextView serialization_unraw(base::TextView name) {
  return name.starts_with("r#") ? name.substr(2) : name;
}

// `__deserialize_Foo_a_default_on_error`: the function's identifier and the
// value of the string literal in `deserialize_with`.
base::Text serialization_function_name(base::TextView struct_name,
                                       base::TextView field_name) {
  constexpr base::TextView kPrefix = "__deserialize_";
  constexpr base::TextView kSuffix = "_default_on_error";
  const base::TextView struct_text = serialization_unraw(struct_name);
  const base::TextView field_text = serialization_unraw(field_name);
  base::Text name;
  name.reserve_more(kPrefix.size() + struct_text.size() + 1 +
                    field_text.size() + kSuffix.size());
  name += kPrefix;
  name += struct_text;
  name += '_';
  name += field_text;
  name += kSuffix;
  return name;
}

// One step of writing the gating part of a cfg_attr: a copied input range,
// a parenthesis of a nested cfg_attr, or a comma made here.
struct SerializationCfgPiece {
  enum class Kind : std::uint8_t { Copy, Open, Close, Comma };
  Kind kind = Kind::Copy;
  tokens::TokenRange range;  // Copy
};

// A cfg_attr being read: its entries left, and where its pieces start, so
// that one gating nothing is taken back whole.
struct SerializationCfgFrame {
  tokens::TokenIndex next = 0;
  tokens::TokenIndex end = 0;
  std::uint32_t mark = 0;
  bool kept = false;
};

// Whether the entry [begin, end) of a cfg_attr's list is `word(...)`.
bool serialization_is_entry(const TokenBuffer& input, tokens::TokenIndex begin,
                            tokens::TokenIndex end, base::TextView word) {
  return input.is_ident(begin, word) && begin + 1 < end &&
         input.is_group(begin + 1, tokens::Delimiter::Parenthesis) &&
         input.next_tree(begin + 1) == end;
}

// Opens the cfg_attr named at `name`, whose list is the group at `list`:
// `cfg_attr(` and its predicate, then its entries to read. A list without a
// predicate and a comma is left out; rustc rejects it on the field.
void serialization_enter_cfg_attr(const TokenBuffer& input,
                                  tokens::TokenIndex name,
                                  tokens::TokenIndex list,
                                  base::Array<SerializationCfgPiece>& pieces,
                                  base::Array<SerializationCfgFrame>& frames) {
  using Kind = SerializationCfgPiece::Kind;
  const tokens::TokenRange inside = input.inside(list);
  tokens::TokenIndex comma = inside.begin;
  while (comma < inside.end && !input.is_punct(comma, ',')) {
    comma = input.next_tree(comma);
  }
  if (comma == inside.end) {
    return;
  }
  const auto mark = static_cast<std::uint32_t>(pieces.size());
  pieces.push_back({Kind::Copy, {name, name + 1}});
  pieces.push_back({Kind::Open, {}});
  pieces.push_back({Kind::Copy, {inside.begin, comma}});
  pieces.push_back({Kind::Comma, {}});
  frames.push_back({comma + 1, inside.end, mark, false});
}

// The part of a field's `#[cfg_attr(predicate, ...)]` that gates it: the
// same cfg_attr holding only its `cfg` attributes, and the nested cfg_attrs
// that hold one, around them; nothing when it holds none. Its other
// attributes (a serde option, a doc) are not the function's. The nesting is
// walked with a stack of its own, not by recursion.
void serialization_gating_cfg_attr(TokenStream& out, const TokenBuffer& input,
                                   const item::AttributeInput& attribute) {
  using Kind = SerializationCfgPiece::Kind;
  base::Array<SerializationCfgPiece> pieces;
  base::Array<SerializationCfgFrame> frames;
  serialization_enter_cfg_attr(input, attribute.path.front().index,
                               attribute.list, pieces, frames);
  while (!frames.empty()) {
    SerializationCfgFrame& frame = frames.back();
    if (frame.next >= frame.end) {
      const SerializationCfgFrame done = frame;
      frames.pop_back();
      if (!done.kept) {
        while (pieces.size() > done.mark) {
          pieces.pop_back();
        }
        continue;
      }
      pieces.push_back({Kind::Close, {}});
      if (!frames.empty()) {
        frames.back().kept = true;
        pieces.push_back({Kind::Comma, {}});
      }
      continue;
    }
    const tokens::TokenIndex begin = frame.next;
    tokens::TokenIndex end = begin;
    while (end < frame.end && !input.is_punct(end, ',')) {
      end = input.next_tree(end);
    }
    frame.next = end < frame.end ? end + 1 : end;
    if (serialization_is_entry(input, begin, end, "cfg")) {
      frame.kept = true;
      pieces.push_back({Kind::Copy, {begin, end}});
      pieces.push_back({Kind::Comma, {}});
    } else if (serialization_is_entry(input, begin, end, "cfg_attr")) {
      // `frame` is not used after this: the push may move it.
      serialization_enter_cfg_attr(input, begin, begin + 1, pieces, frames);
    }
  }
  if (pieces.empty()) {
    return;
  }
  TokenStream inner;
  for (const SerializationCfgPiece& piece : pieces) {
    switch (piece.kind) {
      case Kind::Copy:
        inner.copy(input, piece.range);
        break;
      case Kind::Open:
        inner.open(tokens::Delimiter::Parenthesis);
        break;
      case Kind::Close:
        inner.close(tokens::Delimiter::Parenthesis);
        break;
      case Kind::Comma:
        inner.punct(',', false);
        break;
    }
  }
  out.punct('#', false);
  out.group(tokens::Delimiter::Bracket, inner);
}

}  // namespace

TokenStream deserialize_default_on_error(const TokenBuffer& input) {
  const tokens::Expected<item::ItemInput> parsed = item::parse_struct(input);
  if (!parsed.ok()) {
    fail("macro can only be applied to struct definitions");
  }
  const item::ItemInput& item = parsed.value();
  if (!item.generics.has_no_params()) {
    fail("macro does not support structs with generic parameters");
  }

  const tokens::CopiedTree struct_name = copied(item.name.index);
  TokenStream functions;
  TokenStream fields;
  for (const FieldInput& field : item.body.fields.fields) {
    if (!field.name) {
      fail("macro does not support structs with unnamed fields");
    }
    const base::Text function =
        serialization_function_name(item.name.text, field.name->text);
    const tokens::CopiedTree field_name = copied(field.name->index);
    const TokenStream type = item.copied(field.type);

    // The function is compiled exactly when its field is.
    TokenStream cfg_attributes;
    for (const item::AttributeInput& attribute : field.attributes) {
      if (attribute.is("cfg")) {
        cfg_attributes.copy(item.source, attribute.tokens);
      } else if (attribute.is("cfg_attr") &&
                 attribute.arguments == item::AttributeInput::Arguments::List) {
        serialization_gating_cfg_attr(cfg_attributes, item.source, attribute);
      }
    }
    static const Template kFunction(R"(
        #cfg_attributes
        #[allow(deprecated)]
        #[doc(hidden)]
        fn #function<'__de, __D>(__deserializer: __D) -> ::std::result::Result<#Type, __D::Error>
        where
            __D: ::serde::Deserializer<'__de>,
        {
            let __value = <#Type as ::serde::Deserialize<'__de>>::deserialize(__deserializer)
                .unwrap_or_else(|__err| {
                    ::log::error!("error deserializing field '{}': {__err}", ::std::stringify!(#field));
                    <#Name as ::std::default::Default>::default().#field
                });
            ::std::result::Result::Ok(__value)
        })");
    kFunction.expand_into(functions,
                          {{"cfg_attributes", cfg_attributes},
                           {"function", tokens::made_ident(function)},
                           {"Type", type},
                           {"field", field_name},
                           {"Name", struct_name}});

    // The struct is written again, so a default value stays with its
    // field; the functions take only the type.
    static const Template kDefault("= #value");
    const TokenStream default_value =
        field.default_value
            ? kDefault.expand({{"value", item.copied(*field.default_value)}})
            : TokenStream();
    static const Template kField(R"(
        #attributes
        #[serde(deserialize_with = #function)]
        #visibility #field: #Type #default,)");
    kField.expand_into(fields, {{"attributes", item.copied(field.attributes)},
                                {"function", tokens::string_literal(function)},
                                {"visibility", item.copied(field.visibility)},
                                {"field", field_name},
                                {"Type", type},
                                {"default", default_value}});
  }

  // Attributes expand in the order written. Below serde's derive, this one
  // would get the struct after the derive had read it, and the `derive`
  // attribute would be gone from its input, with no other trace of it. With
  // no derive after it (nor a cfg_attr that may hold one), nothing reads the
  // fallbacks: the order is wrong, or serde's derive is missing.
  bool derive_follows = false;
  for (const item::AttributeInput& attribute : item.attributes) {
    derive_follows =
        derive_follows || attribute.is("derive") || attribute.is("cfg_attr");
  }
  if (!derive_follows) {
    fail(
        "#[deserialize_default_on_error] must be written above "
        "#[derive(serde::Deserialize)]: no derive follows it, so serde's "
        "derive never sees the rewritten fields");
  }
  static const Template kOutput(R"(
      #functions
      #attributes #visibility struct #Name { #fields })");
  return kOutput.expand({{"functions", functions},
                         {"attributes", item.copied(item.attributes)},
                         {"visibility", item.copied(item.visibility)},
                         {"Name", struct_name},
                         {"fields", fields}});
}

}  // namespace vantrelo::serialization
