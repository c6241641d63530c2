// A template's expansion, on every use of a macro: the lexed form (made
// once, template_lexer.cpp) with its insertions filled in.
#include "tokens/quote.h"

#include "tokens/errors.h"

namespace vantrelo::tokens {

const LexedTemplate& Template::lex() const {
  // Two threads may both lex a template that neither has kept yet; the
  // first to finish keeps its own, the other drops its copy. A template
  // that fails to lex (or finds no memory) keeps nothing, and the next
  // expansion tries again.
  const auto* made = new LexedTemplate(text_);
  const LexedTemplate* seen = nullptr;
  if (base::set_if_null(lexed_, made, seen)) {
    return *made;
  }
  delete made;
  return *seen;
}

void Template::expand_bound(TokenStream& out, base::View<Binding> given,
                            base::View<Binding> bindings) const {
  const LexedTemplate* kept = base::load_acquire(lexed_);
  const LexedTemplate& lexed = kept != nullptr ? *kept : lex();
  const TokenStream& made = lexed.made_;
  const base::Array<LexedTemplate::Hole>& holes = lexed.holes_;
  // Each insertion is looked up once, among the call's bindings and then
  // those given; the output is then sized once from the template and its
  // insertions.
  const Binding* inserted[LexedTemplate::kMaxHoles];
  std::size_t records = made.records().size();
  std::size_t text = made.text().size();
  for (std::uint32_t i = 0; i < holes.size(); ++i) {
    const base::TextView name =
        lexed.names_.view().substr(holes[i].name_start, holes[i].name_len);
    // Most names differ in length, told apart before any byte is read.
    // The two lists have a loop each, not one function called twice, which
    // -Og would not inline.
    const Binding* binding = bindings.begin();
    while (binding != bindings.end() &&
           !(binding->name_size == name.size() &&
             base::TextView(binding->name, name.size()) == name)) {
      ++binding;
    }
    if (binding == bindings.end()) {
      binding = given.begin();
      while (binding != given.end() &&
             !(binding->name_size == name.size() &&
               base::TextView(binding->name, name.size()) == name)) {
        ++binding;
      }
      if (binding == given.end()) {
        fail(format_message("internal error: template names #{} unbound",
                            {name}));
      }
    }
    inserted[i] = binding;
    if (binding->kind == Binding::Kind::Stream) {
      records += binding->tokens->records().size();
      text += binding->tokens->text().size();
    } else {
      // One record; a copied tree has no text.
      records += 1;
      text += binding->kind == Binding::Kind::StringLiteral
                  ? binding->literal_size
                  : 0;
    }
  }
  out.reserve_more(records, text);
  std::uint32_t done = 0;
  for (std::uint32_t i = 0; i < holes.size(); ++i) {
    const Binding& binding = *inserted[i];
    const std::uint32_t at = holes[i].at;
    // The source records on both sides of an insertion of nothing, as one
    // (unless the one before went into the previous hole's joined record).
    if (holes[i].joined != LexedTemplate::kNotJoined && done < at &&
        binding.kind == Binding::Kind::Stream && binding.tokens->empty()) {
      out.append(made, done, at - 1);
      out.append(lexed.joined_, holes[i].joined, holes[i].joined + 1);
      done = at + 1;
      continue;
    }
    out.append(made, done, at);
    switch (binding.kind) {
      case Binding::Kind::Stream:
        out.append(*binding.tokens);
        break;
      case Binding::Kind::CopiedTree:
        out.copy(binding.tree);
        break;
      case Binding::Kind::StringLiteral:
        out.string_literal({binding.literal, binding.literal_size});
        break;
    }
    done = at;
  }
  out.append(made, done, static_cast<std::uint32_t>(made.records().size()));
}

}  // namespace vantrelo::tokens
