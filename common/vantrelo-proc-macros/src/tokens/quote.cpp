#include "quote.h"

#include "errors.h"
#include "lexer.h"
#include "literals.h"

namespace vantrelo::tokens {

namespace {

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

Template::Template(std::string_view text) {
  Expected<LexedSource> lexed = lex(text, Spacing::Template);
  if (!lexed.ok()) {
    fail_with("internal error: template does not lex", lexed.error());
  }
  const TokenBuffer tokens = lexed.value().buffer();
  for (TokenIndex i = 0; i < tokens.size(); ++i) {
    switch (tokens.kind(i)) {
      case TokenKind::Ident:
        made_.ident(tokens.text(i));
        break;
      case TokenKind::Punct:
        if (tokens.punct(i) == '#' && i + 1 < tokens.size() &&
            tokens.is_ident(i + 1)) {
          holes_.push_back({static_cast<std::uint32_t>(made_.records().size()),
                            std::string(tokens.text(i + 1))});
          ++i;
        } else {
          made_.punct(tokens.punct(i), tokens.joint(i));
        }
        break;
      case TokenKind::Literal:
        append_literal(made_, tokens.text(i));
        break;
      case TokenKind::GroupOpen:
        made_.open(tokens.delimiter(i));
        break;
      case TokenKind::GroupClose:
        made_.close(tokens.delimiter(i));
        break;
    }
  }
}

void Template::expand_into(TokenStream& out,
                           std::initializer_list<Binding> bindings) const {
  std::uint32_t done = 0;
  for (const Hole& hole : holes_) {
    const TokenStream* inserted = nullptr;
    for (const Binding& binding : bindings) {
      if (binding.name == hole.name) {
        inserted = binding.tokens;
        break;
      }
    }
    if (inserted == nullptr) {
      fail(format_message("internal error: template names #{} unbound",
                          {hole.name}));
    }
    out.append(made_, done, hole.at);
    out.append(*inserted);
    done = hole.at;
  }
  out.append(made_, done, static_cast<std::uint32_t>(made_.records().size()));
}

}  // namespace vantrelo::tokens
