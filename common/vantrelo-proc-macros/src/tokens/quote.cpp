#include "quote.h"

#include "errors.h"
#include "lexer.h"
#include "literals.h"

namespace vantrelo::tokens {

namespace {

const TokenStream* find_binding(std::initializer_list<Binding> bindings,
                                std::string_view name) {
  for (const Binding& binding : bindings) {
    if (binding.name == name) {
      return binding.tokens;
    }
  }
  return nullptr;
}

void append_literal(TokenStream& out, std::string_view source) {
  if (auto value = string_literal_value(source)) {
    out.string_literal(*value);
  } else if (auto number = unsuffixed_integer_value(source)) {
    out.integer_literal(*number, IntegerSuffix::None);
  } else {
    out.source_literal(source);
  }
}

}  // namespace

void quote_into(TokenStream& out, std::string_view template_text,
                std::initializer_list<Binding> bindings) {
  Expected<LexedSource> lexed = lex(template_text, Spacing::Template);
  if (!lexed.ok()) {
    fail_with("internal error: template does not lex", lexed.error());
  }
  const TokenBuffer tokens = lexed.value().buffer();
  for (TokenIndex i = 0; i < tokens.size(); ++i) {
    switch (tokens.kind(i)) {
      case TokenKind::Ident:
        out.ident(tokens.text(i));
        break;
      case TokenKind::Punct:
        if (tokens.punct(i) == '#' && i + 1 < tokens.size() &&
            tokens.is_ident(i + 1)) {
          const std::string_view name = tokens.text(i + 1);
          const TokenStream* inserted = find_binding(bindings, name);
          if (inserted == nullptr) {
            fail(format_message("internal error: template names #{} unbound",
                                {name}));
          }
          out.append(*inserted);
          ++i;
        } else {
          out.punct(tokens.punct(i), tokens.joint(i));
        }
        break;
      case TokenKind::Literal:
        append_literal(out, tokens.text(i));
        break;
      case TokenKind::GroupOpen:
        out.open(tokens.delimiter(i));
        break;
      case TokenKind::GroupClose:
        out.close(tokens.delimiter(i));
        break;
    }
  }
}

}  // namespace vantrelo::tokens
