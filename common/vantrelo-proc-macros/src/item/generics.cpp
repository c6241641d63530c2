// The renderings of an item's generics for implementation headers. Tokens
// from the input are copied (they keep their positions); the few a
// rendering needs that the input lacks (angle brackets, a `:`, a `,` between
// the lifetimes and the rest, the parameters put in front and the appended
// bound) are made at the call site.
#include "item/generics.h"

namespace vantrelo::item {

namespace {

using Kind = GenericParamInput::Kind;

// One parameter of the rendered list: one the item declares, or one put in
// front, which has only a made name.
struct RenderedParam {
  Kind kind;
  const GenericParamInput* declared;  // nullptr for one put in front
  base::TextView made_name;
  // A comma follows: the input's own for a declared parameter, a made one
  // for a parameter put in front of another.
  bool comma;
};

class GenericsRenderer {
 public:
  GenericsRenderer(const ItemInput& item, const GenericsEdits& edits)
      : source_(item.source), generics_(item.generics), edits_(edits) {}

  tokens::TokenStream impl_generics() const { return list(true); }
  tokens::TokenStream type_generics() const { return list(false); }

  tokens::TokenStream where_clause() const {
    tokens::TokenStream out;
    if (!generics_.where_clause || generics_.where_clause->predicates.empty()) {
      return out;
    }
    out.copy(generics_.where_clause->where_token);
    for (const tokens::TokenRange& predicate :
         generics_.where_clause->predicates) {
      out.copy(source_, predicate);
    }
    return out;
  }

 private:
  std::size_t count() const {
    return edits_.front.size() + generics_.params.size();
  }

  RenderedParam param(std::size_t i) const {
    const std::size_t front = edits_.front.size();
    if (i < front) {
      const base::TextView name = edits_.front.begin()[i];
      return {name.starts_with('\'') ? Kind::Lifetime : Kind::Type, nullptr,
              name, i + 1 < count()};
    }
    const GenericParamInput& declared = generics_.params[i - front];
    return {declared.kind, &declared, {}, declared.comma.has_value()};
  }

  // Both parameter lists share this walk: lifetimes first, each with its
  // own comma, then the type and const parameters, with a made comma
  // between the two groups when the last lifetime had none.
  tokens::TokenStream list(bool declarations) const {
    tokens::TokenStream out;
    if (count() == 0) {
      return out;
    }
    if (generics_.open) {
      out.copy(*generics_.open);
    } else {
      out.op("<");
    }
    bool last_lifetime_had_comma = true;
    for (std::size_t i = 0; i < count(); ++i) {
      const RenderedParam p = param(i);
      if (p.kind == Kind::Lifetime) {
        write(out, p, declarations);
        last_lifetime_had_comma = p.comma;
      }
    }
    bool first = true;
    for (std::size_t i = 0; i < count(); ++i) {
      const RenderedParam p = param(i);
      if (p.kind == Kind::Lifetime) {
        continue;
      }
      if (first && !last_lifetime_had_comma) {
        out.op(",");
      }
      first = false;
      write(out, p, declarations);
    }
    if (generics_.close) {
      out.copy(*generics_.close);
    } else {
      out.op(">");
    }
    return out;
  }

  void write(tokens::TokenStream& out, const RenderedParam& p,
             bool declarations) const {
    if (p.declared == nullptr) {
      if (p.kind == Kind::Lifetime) {
        out.lifetime(p.made_name);
      } else {
        out.ident(p.made_name);
      }
      if (p.comma) {
        out.op(",");
      }
      return;
    }
    const GenericParamInput& declared = *p.declared;
    if (declarations) {
      write_declaration(out, declared);
    } else {
      out.copy(source_, declared.name);
    }
    if (declared.comma) {
      out.copy(*declared.comma);
    }
  }

  // A parameter as it is declared after `impl`: attributes, name, bounds,
  // and a const's type; defaults are dropped.
  void write_declaration(tokens::TokenStream& out,
                         const GenericParamInput& declared) const {
    for (const AttributeInput& attribute : declared.attributes) {
      out.copy(source_, attribute.tokens);
    }
    if (declared.kind == Kind::Const) {
      if (declared.const_token) {
        out.copy(*declared.const_token);
      } else {
        out.ident("const");
      }
      out.copy(source_, declared.name);
      write_colon(out, declared);
      out.copy(source_, declared.bounds);
      return;
    }
    out.copy(source_, declared.name);
    const bool appends = declared.kind == Kind::Type && !edits_.bound.empty();
    if (declared.bounds.empty() && !appends) {
      return;
    }
    write_colon(out, declared);
    out.copy(source_, declared.bounds);
    if (appends) {
      if (!declared.bounds.empty() && !ends_with_plus(declared.bounds)) {
        out.op("+");
      }
      out.append(edits_.bound);
    }
  }

  void write_colon(tokens::TokenStream& out,
                   const GenericParamInput& declared) const {
    if (declared.colon) {
      out.copy(*declared.colon);
    } else {
      out.op(":");
    }
  }

  // `T: Clone +`: the last record of the bounds is a `+` (a bound ending in
  // a group ends in the group's close record).
  bool ends_with_plus(tokens::TokenRange bounds) const {
    return source_.is_punct(bounds.end - 1, '+');
  }

  const tokens::TokenBuffer& source_;
  const GenericsInput& generics_;
  const GenericsEdits& edits_;
};

}  // namespace

ImplHeader::~ImplHeader() = default;

ImplHeader::ImplHeader(tokens::TokenStream impl_generics,
                       tokens::TokenStream name,
                       tokens::TokenStream type_generics,
                       tokens::TokenStream where_clause)
    : impl_generics(base::move(impl_generics)),
      name(base::move(name)),
      type_generics(base::move(type_generics)),
      where_clause(base::move(where_clause)),
      bindings_{{"impl_generics", this->impl_generics},
                {"Name", this->name},
                {"type_generics", this->type_generics},
                {"where_clause", this->where_clause}} {}

ImplHeader split_for_impl(const ItemInput& item, const GenericsEdits& edits) {
  const GenericsRenderer renderer(item, edits);
  tokens::TokenStream name;
  name.copy(item.name.index);
  return {renderer.impl_generics(), base::move(name), renderer.type_generics(),
          renderer.where_clause()};
}

tokens::TokenStream impl_generics(const ItemInput& item,
                                  const GenericsEdits& edits) {
  return GenericsRenderer(item, edits).impl_generics();
}

}  // namespace vantrelo::item
