// The parsed item definition that every generator reads. Everything the
// generators do not inspect (types, bounds, predicates, discriminants) is
// kept as index ranges of the tokens that were written, so copying a piece
// into the output keeps its source positions.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "errors.h"
#include "token_buffer.h"
#include "token_stream.h"

namespace vantrelo::tokens {

// An identifier of the input: where it is, and its text as the compiler
// prints it (a raw identifier keeps its `r#`).
struct Ident {
  TokenIndex index = 0;
  std::string_view text;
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
  std::vector<Ident> path;
  Arguments arguments = Arguments::None;
  // Arguments::List: the group after the path, whatever its delimiter.
  TokenIndex list = 0;
  // Arguments::Value: the tokens after `=`.
  TokenRange value;

  // True when the path is exactly the single identifier `name`.
  bool is(std::string_view name) const {
    return !leading_colons && path.size() == 1 && path.front().text == name;
  }
};

struct FieldInput {
  std::vector<AttributeInput> attributes;
  TokenRange visibility;  // empty when none is written
  std::optional<Ident> name;
  TokenRange type;
};

enum class FieldShape { Named, Unnamed, Unit };

struct FieldSet {
  FieldShape shape = FieldShape::Unit;
  // The brace or parenthesis group, for Named and Unnamed.
  std::optional<TokenIndex> group;
  std::vector<FieldInput> fields;

  std::size_t size() const { return fields.size(); }
  // True for Unit and for an empty Named or Unnamed list.
  bool has_no_fields() const { return fields.empty(); }
};

struct VariantInput {
  std::vector<AttributeInput> attributes;
  Ident name;
  FieldSet fields;
  std::optional<TokenRange> discriminant;  // the expression after `=`
};

struct GenericParamInput {
  enum class Kind { Lifetime, Type, Const };

  Kind kind = Kind::Type;
  std::vector<AttributeInput> attributes;
  // Lifetime: the `'` and its identifier; Type and Const: the identifier.
  TokenRange name;
  std::optional<TokenIndex> const_token;
  std::optional<TokenIndex> colon;
  // Lifetime and Type: the bounds as written, `+` tokens included (possibly
  // a trailing one). Const: its type.
  TokenRange bounds;
  // The default after `=` (the `=` itself not included).
  std::optional<TokenRange> default_value;
  std::optional<TokenIndex> comma;
  // Type: whether the written bounds end with `+` (`T: Clone +`), so that
  // appending a bound, which sees no token buffer, knows not to add one.
  bool trailing_plus = false;

  // Edits made on a copy (generics.h). Tokens made at the call site.
  // Bounds appended after `bounds`, each with the `+` it needs.
  TokenStream added_bounds;
  // A parameter inserted by a generator: its name tokens (`Context`, `'de`).
  // When set, the fields above except `kind` are unused.
  std::optional<TokenStream> inserted;
  // An inserted parameter followed by a comma made at the call site.
  bool inserted_comma = false;

  bool has_bounds() const { return !bounds.empty() || !added_bounds.empty(); }
};

struct WhereClause {
  TokenIndex where_token = 0;
  // Each predicate with the comma written after it, if any.
  std::vector<TokenRange> predicates;
  // From `where` to the end of the last predicate (its comma included).
  TokenRange tokens;
};

struct GenericsInput {
  // Out of line (item.cpp) so that generators, which copy the generics to
  // edit them, do not each instantiate the copies of every nested vector.
  GenericsInput();
  GenericsInput(const GenericsInput&);
  GenericsInput(GenericsInput&&) noexcept;
  GenericsInput& operator=(const GenericsInput&);
  GenericsInput& operator=(GenericsInput&&) noexcept;
  ~GenericsInput();

  std::optional<TokenIndex> open;   // `<`
  std::optional<TokenIndex> close;  // `>`
  std::vector<GenericParamInput> params;
  std::optional<WhereClause> where_clause;

  bool has_no_params() const { return params.empty(); }
};

enum class BodyKind { Struct, Enum, Union };

struct ItemBody {
  BodyKind kind = BodyKind::Struct;
  FieldSet fields;                     // Struct and Union
  std::vector<VariantInput> variants;  // Enum
};

struct ItemInput {
  // Out of line (item.cpp), for the same reason as GenericsInput's.
  ItemInput();
  ItemInput(const ItemInput&);
  ItemInput(ItemInput&&) noexcept;
  ItemInput& operator=(const ItemInput&);
  ItemInput& operator=(ItemInput&&) noexcept;
  ~ItemInput();

  std::vector<AttributeInput> attributes;
  TokenRange visibility;
  TokenIndex keyword = 0;  // `struct`, `enum` or `union`
  Ident name;
  GenericsInput generics;
  ItemBody body;
};

// One struct, enum or union definition and nothing after it.
Expected<ItemInput> parse_item(const TokenBuffer& tokens);
// One struct definition; an enum, a union or anything else is an error.
Expected<ItemInput> parse_struct(const TokenBuffer& tokens);

// parse_item, or the end of the expansion with "context: Error(...)". What
// every derive starts with; a plain function, so that the generators do not
// each instantiate Expected<ItemInput>.
ItemInput expect_item(const TokenBuffer& tokens, std::string_view context);

// The identifier of the first segment of a type written as a path (with or
// without a leading `::`, with or without generic arguments); nothing for
// any other type, an invisible group included.
std::optional<Ident> leading_ident(const TokenBuffer& tokens, TokenRange type);

// A whole attribute reproduced token for token.
inline void copy_attribute(TokenStream& out, const TokenBuffer& tokens,
                           const AttributeInput& attribute) {
  out.copy(tokens, attribute.tokens);
}

}  // namespace vantrelo::tokens
