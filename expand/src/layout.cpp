#include "layout.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace vantrelo::expand {

namespace {

using tokens::Delimiter;
using tokens::TokenKind;

// Keywords after which `::` or `(` starts something new instead of
// continuing a path or calling: `impl ::std::fmt::Display`, `if (a)`.
bool is_spaced_keyword(std::string_view word) {
  // `pub`, `fn`, `crate` and `self` are left out because they glue to what follows: `pub(crate)`,
  // `fn(u8)`, `crate::a`.
  static constexpr std::string_view kWords[] = {
      "as",     "async",  "await",  "break", "const", "continue", "dyn",
      "else",   "enum",   "extern", "for",   "if",    "impl",     "in",
      "let",    "loop",   "match",  "mod",   "move",  "mut",      "ref",
      "return", "static", "struct", "trait", "type",  "union",    "unsafe",
      "use",    "where",  "while",  "yield"};
  return std::find(std::begin(kWords), std::end(kWords), word) !=
         std::end(kWords);
}

// Whether two puncts written side by side lex as one operator, or open a
// comment, where the output has them apart.
bool would_join(char a, char b) {
  static constexpr std::string_view kPairs[] = {
      "::", "->", "=>", "==", "!=", "<=", ">=", "&&", "||", "+=", "-=", "*=",
      "/=", "%=", "^=", "&=", "|=", "<<", ">>", "..", "<-", "//", "/*", "*/"};
  // Has no terminating zero, hence the explicit length of the view.
  const char pair[] = {a, b};
  return std::find(std::begin(kPairs), std::end(kPairs),
                   std::string_view(pair, 2)) != std::end(kPairs);
}

// Ordered from weakest to strongest, as need() keeps the larger.
enum class Break { None, Line, Blank };

// The state of one open group; the bottom entry stands for the top level and is not popped.
struct Context {
  Delimiter delimiter = Delimiter::None;
  // The top level or a brace group: a line per statement, item, field,
  // variant or arm.
  bool block = false;
  bool attribute = false;
  // Between `where` and the body: a line per predicate, indented once.
  bool where_clause = false;
  // Open `<` of generics and qualified paths, each true when it follows
  // `impl` or `for`: what comes after its `>` starts afresh.
  std::vector<bool> angles;
  // Set between the two bars of a closure's parameters, so that the second bar is known as the
  // closing one.
  bool closure_params = false;
};

// What was written last, as far as the spacing of the next token depends
// on it.
struct Last {
  enum class Kind {
    Start,
    Word,
    Literal,
    Open,
    Close,
    Punct
  } kind = Kind::Start;
  std::string_view word;
  char punct = 0;
  bool joint = false;
  bool closing_angle = false;   // a `>` that closed generics
  bool path_separator = false;  // the second `:` of `::`
  bool after_dollar = false;    // a word right after `$`
  bool after_tick = false;      // the name of a lifetime
};

// Starts from the defaults, so that no flag of the token before leaks into the next.
Last after(Last::Kind kind) {
  Last last;
  last.kind = kind;
  return last;
}

class Writer {
 public:
  explicit Writer(const std::vector<Piece>& pieces) : pieces_(pieces) {
    Context top;
    top.block = true;
    stack_.push_back(top);
  }

  std::string run() {
    // index_ is a member because next() looks ahead from it and write_open() moves it past an
    // empty brace group.
    for (index_ = 0; index_ < pieces_.size(); ++index_) {
      if (!invisible(pieces_[index_])) {
        write(pieces_[index_]);
      }
    }
    return std::move(out_);
  }

 private:
  static bool invisible(const Piece& p) {
    return (p.kind == TokenKind::GroupOpen ||
            p.kind == TokenKind::GroupClose) &&
           p.delimiter == Delimiter::None;
  }

  const Piece* next() const {
    for (std::size_t i = index_ + 1; i < pieces_.size(); ++i) {
      if (!invisible(pieces_[i])) {
        return &pieces_[i];
      }
    }
    return nullptr;
  }
  bool next_is_punct(char c) const {
    const Piece* n = next();
    return n != nullptr && n->kind == TokenKind::Punct && n->punct == c;
  }
  bool next_is_punct() const {
    const Piece* n = next();
    return n != nullptr && n->kind == TokenKind::Punct;
  }
  bool next_opens(Delimiter d) const {
    const Piece* n = next();
    return n != nullptr && n->kind == TokenKind::GroupOpen && n->delimiter == d;
  }

  Context& context() { return stack_.back(); }
  bool top() const { return stack_.size() == 1; }

  // One level per brace group, the top level excepted, plus one for the predicates of an open
  // where clause. Parentheses and brackets add none.
  std::size_t indent() const {
    std::size_t n = 0;
    for (std::size_t i = 1; i < stack_.size(); ++i) {
      n += stack_[i].block ? 1 : 0;
    }
    return n + (stack_.back().where_clause ? 1 : 0);
  }

  // A weaker request does not undo a stronger one: Blank followed by Line stays Blank.
  void need(Break b) { pending_ = std::max(pending_, b); }

  // Writes one token: on a new line when one is owed, else after a space
  // unless either side glues.
  void put(std::string_view text, bool glue_left, bool glue_right) {
    if (pending_ != Break::None && !out_.empty()) {
      out_ += pending_ == Break::Blank ? "\n\n" : "\n";
      out_.append(4 * indent(), ' ');
    } else if (!out_.empty()) {
      // Wins over glue: in `& &x` the first `&` is not joint but asks to glue to its right, and
      // without the space the two would read as `&&`.
      const bool must_split =
          last_.kind == Last::Kind::Punct && !last_.joint && text.size() == 1 &&
          would_join(last_.punct, text[0]) && current_is_punct_;
      if (must_split || !(glue_left || glue_right_)) {
        out_ += ' ';
      }
    }
    pending_ = Break::None;
    out_ += text;
    glue_right_ = glue_right;
  }

  // Whether `::` or `(` belongs to what was just written: yes after `Vec` or the `>` of `Vec<T>`,
  // no after `impl` or the lifetime in `&'a (A, B)`.
  bool word_continues_path() const {
    return (last_.kind == Last::Kind::Word && !last_.after_tick &&
            !is_spaced_keyword(last_.word)) ||
           last_.closing_angle;
  }

  // Tells a prefix operator from a binary one: `-` begins an operand in `return -1` and `= -1`,
  // but not in `a - 1` or `f() - 1`.
  bool starts_expression() const {
    switch (last_.kind) {
      case Last::Kind::Start:
      case Last::Kind::Open:
        return true;
      case Last::Kind::Word:
        return last_.word == "move" || is_spaced_keyword(last_.word);
      case Last::Kind::Punct:
        return !last_.closing_angle;
      default:
        return false;
    }
  }

  void write(const Piece& p) {
    current_is_punct_ = p.kind == TokenKind::Punct;
    // The break after a `}` waits for the next token, because `},`, `}.` and `} else` stay on the
    // line. Inside parentheses or brackets no break is added here.
    if (after_brace_) {
      after_brace_ = false;
      const bool attaches =
          (p.kind == TokenKind::Punct &&
           std::string_view(",;.?").find(p.punct) != std::string_view::npos) ||
          p.kind == TokenKind::GroupClose ||
          (p.kind == TokenKind::Ident && p.text == "else");
      if (!attaches && context().block) {
        need(top() ? Break::Blank : Break::Line);
      }
    }
    switch (p.kind) {
      case TokenKind::Ident:
        write_word(p);
        break;
      case TokenKind::Literal:
        put(p.text, false, false);
        last_ = after(Last::Kind::Literal);
        break;
      case TokenKind::Punct:
        write_punct(p);
        break;
      case TokenKind::GroupOpen:
        write_open(p.delimiter);
        break;
      case TokenKind::GroupClose:
        write_close(p.delimiter);
        break;
    }
  }

  void write_word(const Piece& p) {
    Context& c = context();
    const bool where = p.text == "where" && c.block && c.angles.empty();
    if (where) {
      need(Break::Line);
    }
    put(p.text, false, false);
    const bool after_dollar =
        last_.kind == Last::Kind::Punct && last_.punct == '$';
    const bool after_tick =
        last_.kind == Last::Kind::Punct && last_.punct == '\'';
    last_ = after(Last::Kind::Word);
    // A view into the piece's own text, which outlives this writer.
    last_.word = p.text;
    last_.after_dollar = after_dollar;
    last_.after_tick = after_tick;
    // Set only after `where` is written, so that the word keeps the outer indentation while its
    // predicates, from the next line on, get one level more.
    if (where) {
      c.where_clause = true;
      need(Break::Line);
    }
  }

  void write_punct(const Piece& p) {
    Context& c = context();
    const char ch = p.punct;
    // Joint counts only before another visible punct, so the `'` of a lifetime is not taken for
    // half of an operator.
    const bool joint = p.joint && next_is_punct();
    bool glue_left = false;
    bool glue_right = joint;
    bool closing_angle = false;
    bool path_separator = false;
    if (ch == ',' || ch == ';') {
      // A separator ends its line, never starts one.
      pending_ = Break::None;
    }
    switch (ch) {
      case ':':
        if (last_.kind == Last::Kind::Punct && last_.punct == ':' &&
            last_.joint) {
          glue_left = true;
          glue_right = true;
          path_separator = true;
        } else if (joint && next_is_punct(':')) {
          glue_left = word_continues_path();
        } else {
          // `name: Type`, `$name:kind`; after an operator, a prefix as in
          // `=> :variant(...)`.
          glue_left = last_.kind == Last::Kind::Word ||
                      last_.kind == Last::Kind::Literal ||
                      last_.kind == Last::Kind::Close || last_.closing_angle;
          glue_right = last_.after_dollar || !glue_left;
        }
        break;
      case ',':
      case ';':
        glue_left = true;
        break;
      case '.':
        glue_left = true;
        glue_right = true;
        break;
      case '?':
        glue_left = true;
        break;
      case '#':
        glue_right = next_opens(Delimiter::Bracket) || next_is_punct('!');
        // Survives the `!` of `#![...]`, which leaves it alone, until the bracket takes it over.
        attribute_next_ = c.block;
        break;
      case '!':
        if (last_.kind == Last::Kind::Word ||
            (last_.kind == Last::Kind::Punct && last_.punct == '#')) {
          glue_left = true;
          glue_right = next_opens(Delimiter::Parenthesis) ||
                       next_opens(Delimiter::Bracket);
        } else {
          glue_right = true;
        }
        break;
      case '$':
      case '\'':
      case '&':
        glue_right = true;
        break;
      case '*':
      case '-':
        if (!(ch == '-' && joint && next_is_punct('>'))) {
          glue_right = glue_right || starts_expression();
        }
        break;
      case '<':
        glue_left = last_.kind == Last::Kind::Word || last_.path_separator;
        glue_right = true;
        c.angles.push_back(last_.kind == Last::Kind::Word &&
                           is_spaced_keyword(last_.word));
        break;
      case '>':
        if (last_.kind == Last::Kind::Punct && last_.joint &&
            (last_.punct == '-' || last_.punct == '=')) {
          // The end of `->` or `=>`.
        } else if (!c.angles.empty()) {
          // `Vec<T>::new` stacked false at its `<`, so the `::` glues to the `>`; `impl<T>
          // ::std::fmt::Display` stacked true, so a space follows.
          closing_angle = !c.angles.back();
          c.angles.pop_back();
          glue_left = true;
        }
        break;
      case '|':
        if (c.closure_params) {
          c.closure_params = false;
          glue_left = true;
        } else if (last_.kind == Last::Kind::Punct && last_.punct == '|' &&
                   last_.joint) {
          // The second bar of `||`.
        } else if (!joint && starts_expression()) {
          // A bar where an operand is due opens parameters, as in `|x|`; in `a | b` an operand
          // comes before it, so it stays spaced.
          c.closure_params = true;
          glue_right = true;
        }
        break;
      default:
        break;
    }
    const char text[] = {ch, '\0'};
    put(text, glue_left, glue_right);
    last_ = after(Last::Kind::Punct);
    last_.punct = ch;
    last_.joint = joint;
    last_.closing_angle = closing_angle;
    last_.path_separator = path_separator;
    // Open angles hold the break back: the comma in `HashMap<K, V>` separates arguments, not
    // fields.
    if (c.block && c.angles.empty()) {
      if (ch == ',') {
        need(Break::Line);
      } else if (ch == ';') {
        c.where_clause = false;
        need(top() ? Break::Blank : Break::Line);
      }
    }
  }

  void write_open(Delimiter d) {
    Context& c = context();
    Context inner;
    inner.delimiter = d;
    switch (d) {
      case Delimiter::Parenthesis:
        put("(", word_continues_path() || last_.kind == Last::Kind::Close,
            true);
        break;
      case Delimiter::Bracket:
        put("[",
            (last_.kind == Last::Kind::Word && !last_.after_tick &&
             !is_spaced_keyword(last_.word)) ||
                last_.kind == Last::Kind::Close,
            true);
        inner.attribute = attribute_next_;
        break;
      case Delimiter::Brace: {
        if (c.where_clause) {
          c.where_clause = false;
          need(Break::Line);
        }
        const Piece* n = next();
        if (n != nullptr && n->kind == TokenKind::GroupClose) {
          // Empty: `{}` on the line, and its close is written here.
          put("{}", false, false);
          while (pieces_[index_].kind != TokenKind::GroupClose ||
                 invisible(pieces_[index_])) {
            ++index_;
          }
          last_ = after(Last::Kind::Close);
          after_brace_ = true;
          attribute_next_ = false;
          return;
        }
        put("{", false, false);
        inner.block = true;
        need(Break::Line);
        break;
      }
      case Delimiter::None:
        break;
    }
    attribute_next_ = false;
    stack_.push_back(inner);
    last_ = after(Last::Kind::Open);
  }

  void write_close(Delimiter d) {
    // A copy, since the pop destroys the entry. The pop comes before put() so that a `}` takes the
    // outer indentation.
    const Context closed = stack_.back();
    // A stray close leaves the top-level entry in place, because context() needs one.
    if (stack_.size() > 1) {
      stack_.pop_back();
    }
    if (d == Delimiter::Brace) {
      pending_ = Break::Line;
      put("}", true, false);
      after_brace_ = true;
    } else {
      put(d == Delimiter::Parenthesis ? ")" : "]", true, false);
      if (closed.attribute && context().block) {
        need(Break::Line);
      }
    }
    last_ = after(Last::Kind::Close);
  }

  const std::vector<Piece>& pieces_;
  std::size_t index_ = 0;
  std::string out_;
  std::vector<Context> stack_;
  Last last_;
  Break pending_ = Break::None;
  bool glue_right_ = false;
  bool current_is_punct_ = false;
  bool after_brace_ = false;
  bool attribute_next_ = false;
};

}  // namespace

std::string layout(const std::vector<Piece>& pieces) {
  return Writer(pieces).run();
}

}  // namespace vantrelo::expand
