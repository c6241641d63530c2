// Edits on a copy of an item's generics and the renderings that go into
// implementation headers. Tokens from the input are copied (they keep their
// positions); the few a rendering needs that the input lacks (angle
// brackets, a `:`, a `,` between the lifetimes and the rest) are made at the
// call site.
#include "generics.h"

#include <utility>

namespace vantrelo::tokens {

namespace {

using Kind = GenericParamInput::Kind;

bool has_comma(const GenericParamInput& param) {
  return param.inserted ? param.inserted_comma : param.comma.has_value();
}

void write_comma(TokenStream& out, const GenericParamInput& param) {
  if (param.inserted) {
    if (param.inserted_comma) {
      out.op(",");
    }
  } else if (param.comma) {
    out.copy(*param.comma);
  }
}

void write_name(TokenStream& out, const TokenBuffer& tokens,
                const GenericParamInput& param) {
  if (param.inserted) {
    out.append(*param.inserted);
  } else {
    out.copy(tokens, param.name);
  }
}

void write_colon(TokenStream& out, const GenericParamInput& param) {
  if (param.colon) {
    out.copy(*param.colon);
  } else {
    out.op(":");
  }
}

// A parameter as it is declared after `impl`: attributes, name, bounds, and
// a const's type; defaults are dropped.
void write_declaration(TokenStream& out, const TokenBuffer& tokens,
                       const GenericParamInput& param) {
  for (const AttributeInput& attribute : param.attributes) {
    copy_attribute(out, tokens, attribute);
  }
  if (param.kind == Kind::Const && !param.inserted) {
    if (param.const_token) {
      out.copy(*param.const_token);
    } else {
      out.ident("const");
    }
    write_name(out, tokens, param);
    write_colon(out, param);
    out.copy(tokens, param.bounds);
    return;
  }
  write_name(out, tokens, param);
  if (param.has_bounds()) {
    write_colon(out, param);
    out.copy(tokens, param.bounds);
    out.append(param.added_bounds);
  }
}

// Both parameter lists share this walk: lifetimes first, each with its own
// comma, then the type and const parameters, with a made comma between the
// two groups when the last lifetime had none.
TokenStream render_list(const TokenBuffer& tokens,
                        const GenericsInput& generics, bool declarations) {
  TokenStream out;
  if (generics.params.empty()) {
    return out;
  }
  if (generics.open) {
    out.copy(*generics.open);
  } else {
    out.op("<");
  }
  const auto write = [&](const GenericParamInput& param) {
    if (declarations) {
      write_declaration(out, tokens, param);
    } else {
      write_name(out, tokens, param);
    }
    write_comma(out, param);
  };
  bool last_lifetime_had_comma = true;
  for (const GenericParamInput& param : generics.params) {
    if (param.kind == Kind::Lifetime) {
      write(param);
      last_lifetime_had_comma = has_comma(param);
    }
  }
  bool first = true;
  for (const GenericParamInput& param : generics.params) {
    if (param.kind == Kind::Lifetime) {
      continue;
    }
    if (first && !last_lifetime_had_comma) {
      out.op(",");
    }
    first = false;
    write(param);
  }
  if (generics.close) {
    out.copy(*generics.close);
  } else {
    out.op(">");
  }
  return out;
}

bool ends_with_plus(const TokenStream& stream) {
  const auto records = stream.records();
  return !records.empty() && records.back().kind == VT_OUT_PUNCT &&
         records.back().value == static_cast<unsigned char>('+');
}

}  // namespace

void insert_front(GenericsInput& generics, std::string_view name) {
  GenericParamInput param;
  TokenStream tokens;
  if (name.starts_with('\'')) {
    param.kind = Kind::Lifetime;
    tokens.lifetime(name);
  } else {
    param.kind = Kind::Type;
    tokens.ident(name);
  }
  param.inserted = std::move(tokens);
  param.inserted_comma = !generics.params.empty();
  generics.params.insert(generics.params.begin(), std::move(param));
}

void append_bound(GenericsInput& generics, const TokenStream& bound) {
  for (GenericParamInput& param : generics.params) {
    if (param.kind != Kind::Type) {
      continue;
    }
    const bool ends_open = param.added_bounds.empty()
                               ? param.trailing_plus
                               : ends_with_plus(param.added_bounds);
    if (param.has_bounds() && !ends_open) {
      param.added_bounds.op("+");
    }
    param.added_bounds.append(bound);
  }
}

TokenStream impl_generics(const TokenBuffer& tokens,
                          const GenericsInput& generics) {
  return render_list(tokens, generics, true);
}

TokenStream type_generics(const TokenBuffer& tokens,
                          const GenericsInput& generics) {
  return render_list(tokens, generics, false);
}

TokenStream where_clause(const TokenBuffer& tokens,
                         const GenericsInput& generics) {
  TokenStream out;
  if (!generics.where_clause || generics.where_clause->predicates.empty()) {
    return out;
  }
  out.copy(generics.where_clause->where_token);
  for (const TokenRange& predicate : generics.where_clause->predicates) {
    out.copy(tokens, predicate);
  }
  return out;
}

}  // namespace vantrelo::tokens
