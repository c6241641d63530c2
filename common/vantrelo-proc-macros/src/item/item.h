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

namespace vantrelo::tokens {

// An identifier of the input: where it is, and its text as the compiler
// prints it (a raw identifier keeps its `r#`).
struct Ident {
  TokenIndex index = 0;
  TextView text;
};

struct AttributeInput {
  enum class Style { Outer, Inner };
  enum class Arguments { None, List, Value };

  Style style = Style::Outer;
  // `#`, `!` for an inner attribute, and the bracket group.
  TokenRange tokens;
  // The path: whether it starts with `::`, and its segments. When the
  // brackets hold something that is not a path followed by nothing, a group
  // or `= value`, the attribute is kept with an empty path and Arguments
  // None: it is still copied whole, but names no helper attribute.
  bool leading_colons = false;
  View<Ident> path;
  Arguments arguments = Arguments::None;
  // Arguments::List: the group after the path, whatever its delimiter.
  TokenIndex list = 0;
  // Arguments::Value: the tokens after `=`.
  TokenRange value;

  // True when the path is exactly the single identifier `name`.
  bool is(TextView name) const {
    return !leading_colons && path.size() == 1 && path.front().text == name;
  }
};

struct FieldInput {
  View<AttributeInput> attributes;
  TokenRange visibility;  // empty when none is written
  Optional<Ident> name;
  TokenRange type;
};

enum class FieldShape { Named, Unnamed, Unit };

struct FieldSet {
  FieldShape shape = FieldShape::Unit;
  // The brace or parenthesis group, for Named and Unnamed.
  Optional<TokenIndex> group;
  View<FieldInput> fields;

  std::size_t size() const { return fields.size(); }
  // True for Unit and for an empty Named or Unnamed list.
  bool has_no_fields() const { return fields.empty(); }
};

struct VariantInput {
  View<AttributeInput> attributes;
  Ident name;
  FieldSet fields;
  Optional<TokenRange> discriminant;  // the expression after `=`
};

struct GenericParamInput {
  enum class Kind { Lifetime, Type, Const };

  Kind kind = Kind::Type;
  View<AttributeInput> attributes;
  // Lifetime: the `'` and its identifier; Type and Const: the identifier.
  TokenRange name;
  Optional<TokenIndex> const_token;
  Optional<TokenIndex> colon;
  // Lifetime and Type: the bounds as written, `+` tokens included (possibly
  // a trailing one). Const: its type.
  TokenRange bounds;
  // The default after `=` (the `=` itself not included).
  Optional<TokenRange> default_value;
  Optional<TokenIndex> comma;
  // Type: whether the written bounds end with `+` (`T: Clone +`), so that
  // appending a bound, which sees no token buffer, knows not to add one.
  bool trailing_plus = false;

  // Edits made on a copy (generics.h), whose made tokens live in the
  // GenericsInput. A parameter inserted by a generator has its name tokens
  // (`Context`, `'de`) at records [inserted_begin, inserted_end) of
  // GenericsInput::made; the fields above except `kind` are then unused.
  bool inserted = false;
  // An inserted parameter followed by a comma made at the call site.
  bool inserted_comma = false;
  std::uint32_t inserted_begin = 0;
  std::uint32_t inserted_end = 0;
  // The bounds appended to the generics from this one on apply to this
  // parameter (a parameter inserted later gets only the later ones).
  std::uint32_t first_added_bound = 0;
};

struct WhereClause {
  TokenIndex where_token = 0;
  // Each predicate with the comma written after it, if any.
  View<TokenRange> predicates;
  // From `where` to the end of the last predicate (its comma included).
  TokenRange tokens;
};

struct GenericsInput {
  Optional<TokenIndex> open;   // `<`
  Optional<TokenIndex> close;  // `>`
  Array<GenericParamInput> params;
  Optional<WhereClause> where_clause;

  // Edits (generics.h): the made tokens of inserted parameters and of
  // appended bounds, and each appended bound as records [begin, end) of it.
  struct AddedBound {
    std::uint32_t begin;
    std::uint32_t end;
  };
  TokenStream made;
  Array<AddedBound> added_bounds;

  bool has_no_params() const { return params.empty(); }
};

enum class BodyKind { Struct, Enum, Union };

struct ItemBody {
  BodyKind kind = BodyKind::Struct;
  FieldSet fields;              // Struct and Union
  View<VariantInput> variants;  // Enum
};

struct ItemInput {
  View<AttributeInput> attributes;
  TokenRange visibility;
  TokenIndex keyword = 0;  // `struct`, `enum` or `union`
  Ident name;
  GenericsInput generics;
  ItemBody body;
  // Where the lists above live.
  Arena arena;
};

// One struct, enum or union definition and nothing after it.
Expected<ItemInput> parse_item(const TokenBuffer& tokens);
// One struct definition; an enum, a union or anything else is an error.
Expected<ItemInput> parse_struct(const TokenBuffer& tokens);

// parse_item, or the end of the expansion with "context: Error(...)". What
// every derive starts with; a plain function, so that the generators do not
// each instantiate Expected<ItemInput>.
ItemInput expect_item(const TokenBuffer& tokens, TextView context);

// The identifier of the first segment of a type written as a path (with or
// without a leading `::`, with or without generic arguments); nothing for
// any other type, an invisible group included.
Optional<Ident> leading_ident(const TokenBuffer& tokens, TokenRange type);

// A whole attribute reproduced token for token.
inline void copy_attribute(TokenStream& out, const TokenBuffer& tokens,
                           const AttributeInput& attribute) {
  out.copy(tokens, attribute.tokens);
}

}  // namespace vantrelo::tokens
