// The parsed item definition that every generator reads. Everything the
// generators do not inspect (types, bounds, predicates, discriminants) is
// kept as index ranges of the tokens that were written, so copying a piece
// into the output keeps its source positions. The model is plain records;
// its lists are views into the item's arena, freed with the item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/text_view.h"
#include "tokens/errors.h"
#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo::item {

// An identifier of the input: where it is, and its text as the compiler
// prints it (a raw identifier keeps its `r#`).
struct Ident {
  tokens::TokenIndex index = 0;
  base::TextView text;
};

struct AttributeInput {
  enum class Style { Outer, Inner };
  enum class Arguments { None, List, Value };

  Style style = Style::Outer;
  // `#`, `!` for an inner attribute, and the bracket group.
  tokens::TokenRange tokens;
  // The path: whether it starts with `::`, and its segments. When the
  // brackets hold something that is not a path followed by nothing, a group
  // or `= value`, the attribute is kept with an empty path and Arguments
  // None: it is still copied whole, but names no helper attribute.
  bool leading_colons = false;
  base::View<Ident> path;
  Arguments arguments = Arguments::None;
  // Arguments::List: the group after the path, whatever its delimiter.
  tokens::TokenIndex list = 0;
  // Arguments::Value: the tokens after `=`.
  tokens::TokenRange value;

  // True when the path is exactly the single identifier `name`, written
  // plain or raw (`r#name`).
  bool is(base::TextView name) const;
};

struct FieldInput {
  base::View<AttributeInput> attributes;
  tokens::TokenRange visibility;  // empty when none is written
  base::Optional<Ident> name;
  tokens::TokenRange type;
  // The expression after `=` (`a: u32 = 1`, the default_field_values
  // feature), never part of the type: copied where the item is written
  // again, left out where only the type is.
  base::Optional<tokens::TokenRange> default_value;
};

enum class FieldShape { Named, Unnamed, Unit };

struct FieldSet {
  FieldShape shape = FieldShape::Unit;
  // The brace or parenthesis group, for Named and Unnamed.
  base::Optional<tokens::TokenIndex> group;
  base::View<FieldInput> fields;

  std::size_t size() const { return fields.size(); }
  // True for Unit and for an empty Named or Unnamed list.
  bool has_no_fields() const { return fields.empty(); }
};

struct VariantInput {
  base::View<AttributeInput> attributes;
  Ident name;
  FieldSet fields;
  base::Optional<tokens::TokenRange> discriminant;  // the expression after `=`
};

struct GenericParamInput {
  enum class Kind { Lifetime, Type, Const };

  Kind kind = Kind::Type;
  base::View<AttributeInput> attributes;
  // Lifetime: the `'` and its identifier; Type and Const: the identifier.
  tokens::TokenRange name;
  base::Optional<tokens::TokenIndex> const_token;
  base::Optional<tokens::TokenIndex> colon;
  // Lifetime and Type: the bounds as written, `+` tokens included (possibly
  // a trailing one). Const: its type.
  tokens::TokenRange bounds;
  // The default after `=` (the `=` itself not included).
  base::Optional<tokens::TokenRange> default_value;
  base::Optional<tokens::TokenIndex> comma;
};

struct WhereClause {
  tokens::TokenIndex where_token = 0;
  // Each predicate with the comma written after it, if any.
  base::View<tokens::TokenRange> predicates;
  // From `where` to the end of the last predicate (its comma included).
  tokens::TokenRange tokens;
};

// As written; generators render it into implementation headers with
// split_for_impl (generics.h), which takes their edits as arguments.
struct GenericsInput {
  base::Optional<tokens::TokenIndex> open;   // `<`
  base::Optional<tokens::TokenIndex> close;  // `>`
  base::View<GenericParamInput> params;
  base::Optional<WhereClause> where_clause;

  bool has_no_params() const { return params.empty(); }
};

enum class BodyKind { Struct, Enum, Union };

struct ItemBody {
  BodyKind kind = BodyKind::Struct;
  FieldSet fields;                    // Struct and Union
  base::View<VariantInput> variants;  // Enum
};

struct ItemInput {
  ItemInput() = default;
  // Defined in item.cpp: every generator moves the item it parsed, and an
  // inline one would be compiled again in each unit.
  ItemInput(ItemInput&& other) noexcept;

  // The tokens every index and range of the model points into.
  tokens::TokenBuffer source;
  base::View<AttributeInput> attributes;
  tokens::TokenRange visibility;
  tokens::TokenIndex keyword = 0;  // `struct`, `enum` or `union`
  Ident name;
  GenericsInput generics;
  ItemBody body;
  // Where the lists above live.
  base::Arena arena;

  // Pieces of the item for a template: each tree keeps its span.
  tokens::TokenStream copied(tokens::TokenRange range) const;
  // The attributes, each whole, in their order.
  tokens::TokenStream copied(base::View<AttributeInput> list) const;
};

// One struct, enum or union definition and nothing after it.
tokens::Expected<ItemInput> parse_item(const tokens::TokenBuffer& tokens);
// One struct definition; an enum, a union or anything else is an error.
tokens::Expected<ItemInput> parse_struct(const tokens::TokenBuffer& tokens);

// parse_item, or the end of the expansion with "context: Error(...)". What
// every derive starts with; a plain function, so that the generators do not
// each instantiate Expected<ItemInput>.
ItemInput expect_item(const tokens::TokenBuffer& tokens,
                      base::TextView context);

// The identifier of the first segment of a type written as a path (with or
// without a leading `::`, with or without generic arguments); nothing for
// any other type, an invisible group included.
base::Optional<Ident> leading_ident(const tokens::TokenBuffer& tokens,
                                    tokens::TokenRange type);

}  // namespace vantrelo::item
