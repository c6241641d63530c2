// Building output from a template text, as quote! does: the template is
// lexed with the template spacing rule and `#name` inserts a stream built
// earlier; `#[` stays literal. A `#name` with no binding is a generator bug
// and ends the expansion. Every token of the template is made at the call
// site.
//
// A `LexedTemplate` lexes its text when it is made. Generators keep theirs
// as `Template` constants, which lex on their first expansion and keep the
// lexed form for the process, so a crate with many derives pays for lexing
// each template once, not once per use. The fixed trees between insertions
// are then kept, where there are enough of them, as one source record each,
// which the compiler parses at the call site in one call; the groups that
// hold an insertion stay open and close records.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"
#include "tokens/token_stream.h"

namespace vantrelo::tokens {

// One input tree, a whole group included, to be inserted as a copy.
struct CopiedTree {
  TokenIndex index;
};

// One string literal made at the call site from `value`, which must outlive
// the expansion that inserts it.
struct StringLiteral {
  base::TextView value;
};

// What a `#name` of a template inserts: a stream built earlier, or one
// copied tree or one made string literal, which need no stream of their
// own (generators bind them once per variant or field, and a stream would
// cost two allocations each time).
struct Binding {
  enum class Kind : std::uint8_t { Stream, CopiedTree, StringLiteral };

  Binding(const char* name, const TokenStream& tokens)
      : name(name),
        name_size(base::text_length(name)),
        kind(Kind::Stream),
        tokens(&tokens) {}
  Binding(const char* name, CopiedTree tree)
      : name(name),
        name_size(base::text_length(name)),
        kind(Kind::CopiedTree),
        tree(tree.index) {}
  Binding(const char* name, StringLiteral literal)
      : name(name),
        name_size(base::text_length(name)),
        kind(Kind::StringLiteral),
        literal(literal.value.data()),
        literal_size(literal.value.size()) {}

  const char* name;
  std::uint32_t name_size;
  Kind kind;
  union {
    const TokenStream* tokens;  // Kind::Stream
    TokenIndex tree;            // Kind::CopiedTree
    const char* literal;        // Kind::StringLiteral, of literal_size bytes
  };
  std::size_t literal_size;
};

class LexedTemplate;

// A generator's template, a function-local constant:
// `static const Template kArm("#name => #value,");`. The text must live as
// long as the program, as a literal does. Made at compile time (no guard, no
// destructor to register at exit: each of those cost a unit some 5 M
// instructions to compile), it lexes the text on its first expansion and
// keeps the lexed form for the rest of the process; expansions on several
// threads at once share one. A template that does not lex ends every
// expansion that uses it, with the lexer's message.
class Template {
 public:
  constexpr explicit Template(base::TextView text) : text_(text) {}

  void expand_into(TokenStream& out,
                   std::initializer_list<Binding> bindings = {}) const {
    expand_bound(out, {}, {bindings.begin(), bindings.size()});
  }
  TokenStream expand(std::initializer_list<Binding> bindings = {}) const {
    TokenStream out;
    expand_bound(out, {}, {bindings.begin(), bindings.size()});
    return out;
  }
  // With the bindings a part of the model makes of itself beside the
  // call's own, as an implementation header binds its four insertions
  // (item::ImplHeader); a name bound in both is the call's.
  void expand_into(TokenStream& out, base::View<Binding> given,
                   std::initializer_list<Binding> bindings = {}) const {
    expand_bound(out, given, {bindings.begin(), bindings.size()});
  }
  TokenStream expand(base::View<Binding> given,
                     std::initializer_list<Binding> bindings = {}) const {
    TokenStream out;
    expand_bound(out, given, {bindings.begin(), bindings.size()});
    return out;
  }

 private:
  friend class LexedTemplate;
  constexpr explicit Template(const LexedTemplate* lexed) : lexed_(lexed) {}

  // Generators expand only through here, and the template's whole
  // expansion is in it: -Og makes every function a call of its own.
  void expand_bound(TokenStream& out, base::View<Binding> given,
                    base::View<Binding> bindings) const;
  // The lexed form kept, made on the first call.
  const LexedTemplate& lex() const;

  base::TextView text_;
  // Written once, by the first expansion to finish lexing; never freed.
  mutable const LexedTemplate* lexed_ = nullptr;
};

// Trivially copyable, so trivially destructible: a constant has no
// destructor to register at exit.
static_assert(base::kTriviallyCopyable<Template>);

// A template lexed when it is made, from a text that need not outlive it:
// what a `Template` keeps, and what tests make at run time.
class LexedTemplate {
 public:
  explicit LexedTemplate(base::TextView text);

  // Expansions of this lexed form, as a generator's constant has them.
  Template as_template() const { return Template(this); }

  // Generators' templates have a handful of insertions; a fixed bound lets
  // an expansion resolve each one once, on the stack.
  static constexpr std::uint32_t kMaxHoles = 32;

 private:
  struct Hole {
    std::uint32_t at;  // the record of `made_` the insertion goes before
    // The name's bytes in `names_`.
    std::uint32_t name_start;
    std::uint32_t name_len;
    // The record of `joined_` that stands for the source records on both
    // sides of an insertion alone at its place, when it inserts nothing
    // (`#impl_generics` of an item without generics); kNotJoined else.
    std::uint32_t joined;
  };
  static constexpr std::uint32_t kNotJoined = ~std::uint32_t{0};

  // Fills `made_` from the lexed template, turning runs of fixed trees into
  // source records and moving the holes to match.
  void keep_as_source(const TokenStream& lexed);
  // The lexed records [begin, end), whole trees, as one source record when
  // they are enough of them, else as they are.
  void append_run(const TokenStream& lexed, std::uint32_t begin,
                  std::uint32_t end, bool first_in_group);
  // Fills `joined_`, once `made_` and the holes are final.
  void join_sources();

  friend class Template;

  TokenStream made_;
  base::Array<Hole> holes_;
  base::Text names_;
  // One source record for each hole that has one joined: the texts of the
  // records before and after it, one after the other.
  TokenStream joined_;
};

// A stream holding one identifier made at the call site from a text formed
// at expansion time (`t0`, `Context`); `r#type` makes a raw identifier, and
// an invalid text ends the expansion.
inline TokenStream made_ident(base::TextView text) {
  TokenStream out;
  out.ident(text);
  return out;
}

// A stream holding one integer literal made at the call site: `3`, or
// `3usize` with IntegerSuffix::Usize.
inline TokenStream integer_literal(std::uint64_t value,
                                   IntegerSuffix suffix = IntegerSuffix::None) {
  TokenStream out;
  out.integer_literal(value, suffix);
  return out;
}

// A string literal made at the call site, for binding.
inline StringLiteral string_literal(base::TextView value) { return {value}; }

// One copied input tree, for binding a name or a type; a range of the
// item's trees is `ItemInput::copied`.
inline CopiedTree copied(TokenIndex tree) { return {tree}; }

}  // namespace vantrelo::tokens
