#include "quote.h"

#include "errors.h"
#include "lexer.h"
#include "literals.h"

namespace vantrelo::tokens {

namespace {

void append_literal(TokenStream& out, TextView source) {
  if (auto value = string_literal_value(source)) {
    out.string_literal(*value);
  } else if (auto number = unsuffixed_integer_value(source)) {
    out.integer_literal(*number, IntegerSuffix::None);
  } else {
    out.source_literal(source);
  }
}

}  // namespace

Template::Template(TextView text) {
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
          if (holes_.size() == kMaxHoles) {
            fail("internal error: template has more than 32 insertions");
          }
          holes_.push_back(
              {static_cast<std::uint32_t>(made_.records().size()),
               static_cast<std::uint32_t>(names_.size()),
               static_cast<std::uint32_t>(tokens.text(i + 1).size())});
          names_ += tokens.text(i + 1);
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

const TokenStream& Template::bound(
    const Hole& hole, std::initializer_list<Binding> bindings) const {
  const TextView name = names_.view().substr(hole.name_start, hole.name_len);
  for (const Binding& binding : bindings) {
    if (binding.name == name) {
      return *binding.tokens;
    }
  }
  fail(format_message("internal error: template names #{} unbound", {name}));
}

void Template::expand_into(TokenStream& out,
                           std::initializer_list<Binding> bindings) const {
  // Each insertion is looked up once; the output is then sized once from
  // the template and its insertions.
  const TokenStream* inserted[kMaxHoles];
  std::size_t records = made_.records().size();
  std::size_t text = made_.text().size();
  for (std::uint32_t i = 0; i < holes_.size(); ++i) {
    inserted[i] = &bound(holes_[i], bindings);
    records += inserted[i]->records().size();
    text += inserted[i]->text().size();
  }
  out.reserve_more(records, text);
  std::uint32_t done = 0;
  for (std::uint32_t i = 0; i < holes_.size(); ++i) {
    out.append(made_, done, holes_[i].at);
    out.append(*inserted[i]);
    done = holes_[i].at;
  }
  out.append(made_, done, static_cast<std::uint32_t>(made_.records().size()));
}

}  // namespace vantrelo::tokens
