// Edits on a copy of an item's generics and the renderings that go into
// implementation headers. Tokens from the input are copied (they keep their
// positions); the few a rendering needs that the input lacks (angle
// brackets, a `:`, a `,` between the lifetimes and the rest) are made at the
// call site.
#include "item/generics.h"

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
                const GenericsInput& generics, const GenericParamInput& param) {
  if (param.inserted) {
    out.append(generics.made, param.inserted_begin, param.inserted_end);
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

bool is_plus(const vt_record& record) {
  return record.kind == VT_OUT_PUNCT &&
         record.value == static_cast<unsigned char>('+');
}

// Whether any bound with tokens was appended to this parameter: only type
// parameters take them, and only those appended after it was inserted.
bool has_added_bounds(const GenericsInput& generics,
                      const GenericParamInput& param) {
  if (param.kind != Kind::Type) {
    return false;
  }
  for (std::size_t k = param.first_added_bound;
       k < generics.added_bounds.size(); ++k) {
    if (generics.added_bounds[k].end > generics.added_bounds[k].begin) {
      return true;
    }
  }
  return false;
}

// The bounds appended to a type parameter, each after a `+` made at the
// call site unless the bounds so far are empty or end with `+`.
void write_added_bounds(TokenStream& out, const GenericsInput& generics,
                        const GenericParamInput& param) {
  if (param.kind != Kind::Type) {
    return;
  }
  bool any = false;
  bool ends_with_plus = false;
  const View<vt_record> made = generics.made.records();
  for (std::size_t k = param.first_added_bound;
       k < generics.added_bounds.size(); ++k) {
    const GenericsInput::AddedBound& bound = generics.added_bounds[k];
    const bool ends_open = any ? ends_with_plus : param.trailing_plus;
    if ((!param.bounds.empty() || any) && !ends_open) {
      out.op("+");
      any = true;
      ends_with_plus = true;
    }
    if (bound.end > bound.begin) {
      out.append(generics.made, bound.begin, bound.end);
      any = true;
      ends_with_plus = is_plus(made[bound.end - 1]);
    }
  }
}

bool has_bounds(const GenericsInput& generics, const GenericParamInput& param) {
  return !param.bounds.empty() || has_added_bounds(generics, param);
}

// A parameter as it is declared after `impl`: attributes, name, bounds, and
// a const's type; defaults are dropped.
void write_declaration(TokenStream& out, const TokenBuffer& tokens,
                       const GenericsInput& generics,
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
    write_name(out, tokens, generics, param);
    write_colon(out, param);
    out.copy(tokens, param.bounds);
    return;
  }
  write_name(out, tokens, generics, param);
  if (has_bounds(generics, param)) {
    write_colon(out, param);
    out.copy(tokens, param.bounds);
    write_added_bounds(out, generics, param);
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
      write_declaration(out, tokens, generics, param);
    } else {
      write_name(out, tokens, generics, param);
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

}  // namespace

void insert_front(GenericsInput& generics, TextView name) {
  GenericParamInput param;
  param.inserted = true;
  param.inserted_begin =
      static_cast<std::uint32_t>(generics.made.records().size());
  if (name.starts_with('\'')) {
    param.kind = Kind::Lifetime;
    generics.made.lifetime(name);
  } else {
    param.kind = Kind::Type;
    generics.made.ident(name);
  }
  param.inserted_end =
      static_cast<std::uint32_t>(generics.made.records().size());
  param.inserted_comma = !generics.params.empty();
  param.first_added_bound =
      static_cast<std::uint32_t>(generics.added_bounds.size());
  generics.params.insert_front(param);
}

void append_bound(GenericsInput& generics, const TokenStream& bound) {
  const auto begin = static_cast<std::uint32_t>(generics.made.records().size());
  generics.made.append(bound);
  generics.added_bounds.push_back(
      {begin, static_cast<std::uint32_t>(generics.made.records().size())});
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
