// Building output from a template text, as quote! does: the template is
// lexed with the template spacing rule and `#name` inserts a stream built
// earlier; `#[` stays literal. A `#name` with no binding is a generator bug
// and ends the expansion. Every token of the template is made at the call
// site.
#pragma once

#include <initializer_list>
#include <string_view>

#include "token_stream.h"

namespace vantrelo::tokens {

struct Binding {
  Binding(std::string_view name, const TokenStream& tokens)
      : name(name), tokens(&tokens) {}

  std::string_view name;
  const TokenStream* tokens;
};

void quote_into(TokenStream& out, std::string_view template_text,
                std::initializer_list<Binding> bindings = {});

inline TokenStream quote(std::string_view template_text,
                         std::initializer_list<Binding> bindings = {}) {
  TokenStream out;
  quote_into(out, template_text, bindings);
  return out;
}

// A stream holding one copied input tree, for binding a name or a type.
inline TokenStream copied(TokenIndex tree) {
  TokenStream out;
  out.copy(tree);
  return out;
}

inline TokenStream copied(const TokenBuffer& buffer, TokenRange range) {
  TokenStream out;
  out.copy(buffer, range);
  return out;
}

}  // namespace vantrelo::tokens
