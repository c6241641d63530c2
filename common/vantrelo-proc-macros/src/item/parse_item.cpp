// The item parser. It walks the flat input once with cursors over sibling
// trees; a group is either skipped whole (types, bounds, expressions) or
// parsed by a cursor over its inside (field and variant lists), so the depth
// of the C++ stack never depends on the nesting of the input.
//
// Types, bounds, predicates and discriminants are not parsed, only delimited:
// each is the run of trees up to a stop token at angle depth 0. The angle
// depth is counted per `<` and `>` punct, because the compiler hands `>>` over
// as two puncts and its spacing says nothing reliable about them; a `-`
// followed by `>` is always the arrow `->`.
#include <cstdint>

#include "base/text_view.h"
#include "base/utility.h"
#include "item/item.h"

namespace vantrelo::item {

namespace {

// Words that are keywords in every edition, so never a name. Edition-bound
// keywords (`async`, `dyn`, `try`, ...) are left out: a 2015 crate may use
// them as names. In order of length, so that a word is compared only with
// the few keywords of its own length: names are tested on every field,
// variant and parameter.
constexpr base::TextView kStrictKeywords[] = {
    "_",      "as",      "do",      "fn",       "if",       "in",
    "box",    "for",     "let",     "mod",      "mut",      "pub",
    "ref",    "use",     "Self",    "else",     "enum",     "impl",
    "loop",   "move",    "priv",    "self",     "true",     "type",
    "break",  "const",   "crate",   "false",    "final",    "macro",
    "match",  "super",   "trait",   "where",    "while",    "yield",
    "become", "extern",  "return",  "static",   "struct",   "typeof",
    "unsafe", "unsized", "virtual", "abstract", "continue", "override",
};
constexpr std::size_t kKeywordCount =
    sizeof kStrictKeywords / sizeof kStrictKeywords[0];
constexpr std::size_t kLongestKeyword = 8;

// first[n]: the index of the first keyword of length n or more.
struct KeywordsByLength {
  std::size_t first[kLongestKeyword + 2];
};

constexpr KeywordsByLength kKeywordsByLength = [] {
  KeywordsByLength index{};
  std::size_t k = 0;
  for (std::size_t length = 0; length <= kLongestKeyword + 1; ++length) {
    while (k < kKeywordCount && kStrictKeywords[k].size() < length) {
      ++k;
    }
    index.first[length] = k;
  }
  return index;
}();

constexpr bool keywords_in_order_of_length() {
  for (std::size_t k = 1; k < kKeywordCount; ++k) {
    if (kStrictKeywords[k].size() < kStrictKeywords[k - 1].size()) {
      return false;
    }
  }
  return kStrictKeywords[kKeywordCount - 1].size() <= kLongestKeyword;
}
static_assert(keywords_in_order_of_length(),
              "is_strict_keyword looks only among the keywords of a length");

bool is_strict_keyword(base::TextView word) {
  const std::size_t length = word.size();
  if (length > kLongestKeyword) {
    return false;
  }
  // Every name of the item is tested: the first character rules out most
  // keywords without a call of the comparison.
  for (std::size_t k = kKeywordsByLength.first[length];
       k < kKeywordsByLength.first[length + 1]; ++k) {
    if (kStrictKeywords[k].front() == word.front() &&
        kStrictKeywords[k] == word) {
      return true;
    }
  }
  return false;
}

// Words that only lead into the type after them (`*const`, `dyn Trait`,
// `unsafe extern "C" fn`).
constexpr base::TextView kTypePrefixWords[] = {"mut",    "const", "unsafe",
                                               "extern", "dyn",   "impl"};
// Keywords that are values or paths, so operands rather than operators.
constexpr base::TextView kOperandKeywords[] = {
    "self", "Self", "super", "crate", "true", "false", "_"};
// Types that start with one of these words are not paths.
constexpr base::TextView kNonPathTypeWords[] = {
    "dyn", "impl", "fn", "unsafe", "extern", "for", "_"};

template <std::size_t N>
bool is_one_of(base::TextView word, const base::TextView (&words)[N]) {
  for (const base::TextView candidate : words) {
    if (candidate == word) {
      return true;
    }
  }
  return false;
}

// The only way out of the parser on bad input; parse_item turns it back into
// a MacroError value.
struct ParseFailure {
  tokens::MacroError error;
};

struct Cursor {
  tokens::TokenIndex pos = 0;
  tokens::TokenIndex end = 0;

  bool at_end() const { return pos >= end; }
};

// From the `<` at `open`, which opens an angle list, to the record after
// its `>`, or nothing when the list does not close before `end`. Inside the
// list every `<` and `>` counts, whatever its spacing, and a `-` followed by
// `>` is the arrow `->`.
base::Optional<tokens::TokenIndex> skip_angle_list(
    const tokens::TokenBuffer& tokens, tokens::TokenIndex open,
    tokens::TokenIndex end) {
  std::uint32_t depth = 0;
  tokens::TokenIndex i = open;
  do {
    if (i >= end) {
      return {};
    }
    if (tokens.is_arrow(i, end)) {
      i += 2;
      continue;
    }
    if (tokens.is_punct(i, '<')) {
      ++depth;
    } else if (tokens.is_punct(i, '>')) {
      --depth;
    }
    i = tokens.next_tree(i);
  } while (depth != 0);
  return i;
}

// Where a run of trees (a type, a bound list, a predicate) stops when it
// meets one of these at angle depth 0.
enum Stop : unsigned {
  kStopComma = 1u << 0,
  kStopAngle = 1u << 1,  // a `>` closing the enclosing parameter list
  kStopEquals = 1u << 2,
  kStopSemicolon = 1u << 3,
  kStopBrace = 1u << 4,
};

class Parser {
 public:
  Parser(const tokens::TokenBuffer& tokens, bool structs_only,
         base::Arena& arena)
      : t_(tokens), structs_only_(structs_only), arena_(arena) {}

  void parse_item(ItemInput& item) {
    Cursor c{0, t_.size()};
    item.attributes = parse_attributes(c);
    item.visibility = parse_visibility(c);
    const BodyKind kind = parse_keyword(c);
    item.keyword = c.pos++;
    item.name = parse_name(c);
    if (peek_punct(c, '<')) {
      parse_generics(c, item.generics);
    }
    item.body.kind = kind;
    switch (kind) {
      case BodyKind::Struct:
        parse_struct_body(c, item);
        break;
      case BodyKind::Enum:
        parse_where(c, item.generics);
        item.body.variants = parse_variants(expect_brace(c));
        break;
      case BodyKind::Union:
        parse_where(c, item.generics);
        item.body.fields = parse_fields(expect_brace(c));
        break;
    }
    if (!c.at_end()) {
      fail_here("unexpected token after the item", c);
    }
  }

 private:
  // ---- failures -------------------------------------------------------

  [[noreturn]] void fail_here(base::TextView message, const Cursor& c) const {
    const tokens::TokenRange range =
        c.at_end() ? tokens::TokenRange{c.end, c.end}
                   : tokens::TokenRange{c.pos, t_.next_tree(c.pos)};
    throw ParseFailure{tokens::MacroError(message, range)};
  }

  [[noreturn]] void fail_expected(base::TextView what, const Cursor& c) const {
    base::Text message(c.at_end() ? "unexpected end of input, expected "
                                  : "expected ");
    message += what;
    fail_here(message, c);
  }

  // ---- peeking --------------------------------------------------------

  bool peek_punct(const Cursor& c, char ch) const {
    return !c.at_end() && t_.is_punct(c.pos, ch);
  }
  bool peek_ident(const Cursor& c, base::TextView word) const {
    return !c.at_end() && t_.is_ident(c.pos, word);
  }
  bool peek_group(const Cursor& c, tokens::Delimiter d) const {
    return !c.at_end() && t_.is_group(c.pos, d);
  }

  // ---- attributes -----------------------------------------------------

  base::View<AttributeInput> parse_attributes(Cursor& c) const {
    if (!peek_punct(c, '#')) {
      return {};
    }
    base::Array<AttributeInput> attributes;
    while (peek_punct(c, '#')) {
      attributes.push_back(parse_attribute(c));
    }
    return arena_.keep(attributes);
  }

  AttributeInput parse_attribute(Cursor& c) const {
    AttributeInput attribute;
    const tokens::TokenIndex hash = c.pos++;
    if (peek_punct(c, '!')) {
      attribute.style = AttributeInput::Style::Inner;
      ++c.pos;
    }
    if (!peek_group(c, tokens::Delimiter::Bracket)) {
      fail_expected("`[`", c);
    }
    const tokens::TokenIndex bracket = c.pos;
    c.pos = t_.next_tree(bracket);
    attribute.tokens = {hash, c.pos};
    read_meta(attribute, bracket);
    return attribute;
  }

  // Fills the path and arguments from the brackets' content. Never fails:
  // content that is not `path`, `path group` or `path = value` leaves the
  // attribute with an empty path, still copied whole.
  void read_meta(AttributeInput& attribute, tokens::TokenIndex bracket) const {
    Cursor c{bracket + 1, t_.close_of(bracket)};
    // A `$m:meta` fragment arrives wrapped in invisible groups.
    while (!c.at_end() && t_.is_group(c.pos, tokens::Delimiter::None) &&
           t_.next_tree(c.pos) == c.end) {
      c = Cursor{c.pos + 1, t_.close_of(c.pos)};
    }
    if (t_.is_path_separator(c.pos, c.end)) {
      attribute.leading_colons = true;
      c.pos += 2;
    }
    if (c.at_end() || !t_.is_ident(c.pos)) {
      return malformed_meta(attribute);
    }
    base::Array<Ident> path;
    path.push_back({c.pos, t_.text(c.pos)});
    ++c.pos;
    while (t_.is_path_separator(c.pos, c.end) && c.pos + 2 < c.end &&
           t_.is_ident(c.pos + 2)) {
      path.push_back({c.pos + 2, t_.text(c.pos + 2)});
      c.pos += 3;
    }
    attribute.path = arena_.keep(path);
    if (c.at_end()) {
      attribute.arguments = AttributeInput::Arguments::None;
    } else if (t_.is_group(c.pos) &&
               t_.delimiter(c.pos) != tokens::Delimiter::None &&
               t_.next_tree(c.pos) == c.end) {
      attribute.arguments = AttributeInput::Arguments::List;
      attribute.list = c.pos;
    } else if (t_.is_punct(c.pos, '=') && c.pos + 1 < c.end) {
      attribute.arguments = AttributeInput::Arguments::Value;
      attribute.value = {c.pos + 1, c.end};
    } else {
      malformed_meta(attribute);
    }
  }

  static void malformed_meta(AttributeInput& attribute) {
    attribute.leading_colons = false;
    attribute.path = {};
    attribute.arguments = AttributeInput::Arguments::None;
  }

  // ---- visibility, keyword, names -------------------------------------

  // `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or an
  // invisible group from `$v:vis`. Empty when none is written. Any other
  // group after `pub` is left alone: in a tuple field it is the type.
  tokens::TokenRange parse_visibility(Cursor& c) const {
    const tokens::TokenIndex begin = c.pos;
    if (peek_ident(c, "pub")) {
      ++c.pos;
      if (peek_group(c, tokens::Delimiter::Parenthesis) &&
          is_restriction(c.pos)) {
        c.pos = t_.next_tree(c.pos);
      }
    } else if (peek_group(c, tokens::Delimiter::None) &&
               is_visibility_group(c.pos)) {
      c.pos = t_.next_tree(c.pos);
    }
    return {begin, c.pos};
  }

  bool is_restriction(tokens::TokenIndex group) const {
    const tokens::TokenRange inside = t_.inside(group);
    if (inside.empty() || !t_.is_ident(inside.begin)) {
      return false;
    }
    const base::TextView word = t_.text(inside.begin);
    if (word == "in") {
      return true;
    }
    return inside.end == inside.begin + 1 &&
           (word == "crate" || word == "self" || word == "super");
  }

  // An invisible group stands for a visibility when it is empty (an empty
  // `$v:vis`) or starts with `pub`.
  bool is_visibility_group(tokens::TokenIndex group) const {
    tokens::TokenIndex i = group;
    while (t_.is_group(i, tokens::Delimiter::None)) {
      if (t_.inside(i).empty()) {
        return true;
      }
      ++i;
    }
    return t_.is_ident(i, "pub");
  }

  BodyKind parse_keyword(const Cursor& c) const {
    const base::TextView expected =
        structs_only_ ? "`struct`" : "`struct`, `enum` or `union`";
    if (c.at_end() || !t_.is_ident(c.pos)) {
      fail_expected(expected, c);
    }
    const base::TextView word = t_.text(c.pos);
    BodyKind kind = BodyKind::Struct;
    if (word == "struct") {
      kind = BodyKind::Struct;
    } else if (word == "enum") {
      kind = BodyKind::Enum;
    } else if (word == "union" && c.pos + 1 < c.end &&
               (t_.is_ident(c.pos + 1) ||
                t_.is_group(c.pos + 1, tokens::Delimiter::None))) {
      // `union` is a keyword only where a name follows it.
      kind = BodyKind::Union;
    } else {
      fail_expected(expected, c);
    }
    if (structs_only_ && kind != BodyKind::Struct) {
      fail_expected(expected, c);
    }
    return kind;
  }

  // An identifier that can name an item, field, variant or parameter. An
  // `$name:ident` fragment is normally passed bare, but one wrapped in an
  // invisible group is taken from inside it.
  Ident parse_name(Cursor& c) const {
    if (peek_group(c, tokens::Delimiter::None)) {
      const tokens::TokenRange inside = t_.inside(c.pos);
      if (inside.end == inside.begin + 1 && t_.is_ident(inside.begin) &&
          !is_strict_keyword(t_.text(inside.begin))) {
        c.pos = t_.next_tree(c.pos);
        return {inside.begin, t_.text(inside.begin)};
      }
    }
    if (c.at_end() || !t_.is_ident(c.pos)) {
      fail_expected("identifier", c);
    }
    const base::TextView text = t_.text(c.pos);
    if (is_strict_keyword(text)) {
      fail_here(base::Text("expected identifier, found keyword `") + text + "`",
                c);
    }
    return {c.pos++, text};
  }

  // ---- runs of trees ----------------------------------------------------

  bool is_stop(tokens::TokenIndex i, unsigned stops) const {
    if (t_.is_punct(i)) {
      switch (t_.punct(i)) {
        case ',':
          return (stops & kStopComma) != 0;
        case '>':
          return (stops & kStopAngle) != 0;
        case '=':
          return (stops & kStopEquals) != 0;
        case ';':
          return (stops & kStopSemicolon) != 0;
        default:
          return false;
      }
    }
    return (stops & kStopBrace) != 0 &&
           t_.is_group(i, tokens::Delimiter::Brace);
  }

  // A type, a bound list or a where predicate: trees up to a stop outside
  // angle brackets. Inside types every `<` and `>` is an angle bracket;
  // comparisons and shifts only occur inside groups, which are skipped whole.
  tokens::TokenRange scan(Cursor& c, unsigned stops) const {
    const tokens::TokenIndex begin = c.pos;
    while (!c.at_end()) {
      const tokens::TokenIndex i = c.pos;
      if (is_stop(i, stops)) {
        break;
      }
      if (t_.is_arrow(i, c.end)) {
        c.pos += 2;
      } else if (t_.is_punct(i, '<')) {
        skip_angles(c);
      } else if (t_.is_punct(i, '>')) {
        fail_here("unexpected `>`", c);
      } else {
        c.pos = t_.next_tree(i);
      }
    }
    return {begin, c.pos};
  }

  // From a `<` that opens an angle list to the record after its `>`.
  void skip_angles(Cursor& c) const {
    const base::Optional<tokens::TokenIndex> after =
        skip_angle_list(t_, c.pos, c.end);
    if (!after) {
      c.pos = c.end;
      fail_expected("`>`", c);
    }
    c.pos = *after;
  }

  // A token that only leads into the type after it: `&`, `*const`, `?Sized`,
  // `dyn`, `impl`, `unsafe extern "C" fn`, the ABI string included.
  bool is_type_prefix(tokens::TokenIndex i) const {
    return t_.is_punct(i, '&') || t_.is_punct(i, '*') || t_.is_punct(i, '?') ||
           t_.is_literal(i) ||
           (t_.is_ident(i) && is_one_of(t_.text(i), kTypePrefixWords));
  }

  // The type after `as`, which rustc parses as a type without `+` bounds,
  // so every `<` in it that follows a path segment opens generic arguments,
  // even behind `&`, `*const`, `fn() ->` and the like. Leaves the cursor on
  // the first tree that cannot continue the type.
  void skip_cast_type(Cursor& c) const {
    // Whether a type is still to come (after `&`, `*const`, `fn() ->`, ...)
    // or a path segment has just ended and may go on with `::`, `<` or
    // `Fn`-style arguments.
    bool expecting_type = true;
    while (!c.at_end()) {
      const tokens::TokenIndex i = c.pos;
      if (expecting_type) {
        if ((t_.is_punct(i, '\'') && i + 1 < c.end && t_.is_ident(i + 1)) ||
            t_.is_path_separator(i, c.end)) {
          c.pos += 2;  // the lifetime of a reference, or a leading `::`
        } else if (is_type_prefix(i)) {
          ++c.pos;
        } else if (t_.is_punct(i, '<')) {
          skip_angles(c);  // a qualified path
          expecting_type = false;
        } else if (t_.is_punct(i, '!')) {
          ++c.pos;
          return;
        } else if (t_.is_ident(i, "fn")) {
          ++c.pos;
          if (peek_group(c, tokens::Delimiter::Parenthesis)) {
            c.pos = t_.next_tree(c.pos);
          }
          if (!t_.is_arrow(c.pos, c.end)) {
            return;
          }
          c.pos += 2;
        } else if (t_.is_ident(i, "for")) {
          ++c.pos;
          if (peek_punct(c, '<')) {
            skip_angles(c);
          }
        } else if (t_.is_ident(i) || t_.is_group(i, tokens::Delimiter::None)) {
          c.pos = t_.next_tree(i);
          expecting_type = false;
        } else if (t_.is_group(i)) {
          c.pos = t_.next_tree(i);  // a tuple, array or slice type
          return;
        } else {
          return;
        }
        continue;
      }
      if (t_.is_path_separator(i, c.end)) {
        c.pos += 2;
        expecting_type = true;
      } else if (t_.is_punct(i, '<')) {
        skip_angles(c);
      } else if (t_.is_group(i, tokens::Delimiter::Parenthesis)) {
        c.pos = t_.next_tree(i);
        if (!t_.is_arrow(c.pos, c.end)) {
          return;
        }
        c.pos += 2;
        expecting_type = true;
      } else {
        return;
      }
    }
  }

  // A discriminant: trees up to a `,` at depth 0. In an expression a `<` is
  // usually an operator; it opens an angle list only after `::` (a
  // turbofish), in operand position (a qualified path such as
  // `<T as Foo>::X`) or in the type after `as`. Unlike `>`, a `<` is read
  // with its spacing: `<<` is a shift only when the first `<` is joint, and
  // `a < <T>::X` compares with a qualified path, as rustc reads them.
  tokens::TokenRange scan_expression(Cursor& c) const {
    const tokens::TokenIndex begin = c.pos;
    bool operand_position = true;
    while (!c.at_end()) {
      const tokens::TokenIndex i = c.pos;
      if (t_.is_arrow(i, c.end)) {
        c.pos += 2;
        operand_position = true;
        continue;
      }
      if (t_.is_punct(i, ',')) {
        break;
      }
      if (t_.is_punct(i)) {
        const char ch = t_.punct(i);
        if (ch == '<') {
          const bool after_path_separator =
              i >= begin + 2 && t_.is_path_separator(i - 2, i);
          if (after_path_separator || operand_position) {
            skip_angles(c);
            operand_position = false;
            continue;
          }
          // A comparison or a shift; an operand follows.
          ++c.pos;
          if (t_.joint(i) && peek_punct(c, '<')) {
            ++c.pos;
          }
          operand_position = true;
          continue;
        }
        if (t_.is_path_separator(i, c.end)) {
          c.pos += 2;
          operand_position = false;
          continue;
        }
        operand_position = ch != '?';
        ++c.pos;
        continue;
      }
      if (t_.is_ident(i)) {
        const base::TextView word = t_.text(i);
        ++c.pos;
        if (word == "as") {
          skip_cast_type(c);
          operand_position = false;
          continue;
        }
        // A keyword such as `match` or `else` is followed by an operand;
        // a name or a value keyword is one.
        operand_position =
            is_strict_keyword(word) && !is_one_of(word, kOperandKeywords);
        continue;
      }
      operand_position = false;
      c.pos = t_.next_tree(i);
    }
    return {begin, c.pos};
  }

  // ---- generics ---------------------------------------------------------

  void parse_generics(Cursor& c, GenericsInput& generics) const {
    generics.open = c.pos++;
    base::Array<GenericParamInput> params;
    while (true) {
      if (peek_punct(c, '>')) {
        generics.close = c.pos++;
        generics.params = arena_.keep(params);
        return;
      }
      GenericParamInput param = parse_generic_param(c);
      if (peek_punct(c, ',')) {
        param.comma = c.pos++;
        params.push_back(param);
        continue;
      }
      params.push_back(param);
      if (!peek_punct(c, '>')) {
        fail_expected("`,` or `>`", c);
      }
    }
  }

  bool is_lifetime_group(const Cursor& c) const {
    if (!peek_group(c, tokens::Delimiter::None)) {
      return false;
    }
    const tokens::TokenRange inside = t_.inside(c.pos);
    return inside.end == inside.begin + 2 && t_.is_punct(inside.begin, '\'') &&
           t_.is_ident(inside.begin + 1);
  }

  GenericParamInput parse_generic_param(Cursor& c) const {
    GenericParamInput param;
    param.attributes = parse_attributes(c);
    const bool lifetime_fragment = is_lifetime_group(c);
    if (lifetime_fragment || peek_punct(c, '\'')) {
      param.kind = GenericParamInput::Kind::Lifetime;
      if (lifetime_fragment) {
        // `$l:lifetime` arrives as an invisible group around `'l`.
        param.name = {c.pos, t_.next_tree(c.pos)};
        c.pos = param.name.end;
      } else {
        const tokens::TokenIndex quote = c.pos++;
        if (c.at_end() || !t_.is_ident(c.pos)) {
          fail_expected("lifetime name", c);
        }
        param.name = {quote, ++c.pos};
      }
      if (peek_punct(c, ':')) {
        param.colon = c.pos++;
        param.bounds = scan(c, kStopComma | kStopAngle);
      }
      return param;
    }
    if (peek_ident(c, "const")) {
      param.kind = GenericParamInput::Kind::Const;
      param.const_token = c.pos++;
      const tokens::TokenIndex name_begin = c.pos;
      parse_name(c);
      param.name = {name_begin, c.pos};
      if (!peek_punct(c, ':')) {
        fail_expected("`:`", c);
      }
      param.colon = c.pos++;
      param.bounds = scan(c, kStopComma | kStopAngle | kStopEquals);
      if (param.bounds.empty()) {
        fail_expected("type", c);
      }
      parse_param_default(c, param, "const value");
      return param;
    }
    if (c.at_end() ||
        !(t_.is_ident(c.pos) || t_.is_group(c.pos, tokens::Delimiter::None))) {
      fail_expected("generic parameter", c);
    }
    param.kind = GenericParamInput::Kind::Type;
    const tokens::TokenIndex name_begin = c.pos;
    parse_name(c);
    param.name = {name_begin, c.pos};
    if (peek_punct(c, ':')) {
      param.colon = c.pos++;
      param.bounds = scan(c, kStopComma | kStopAngle | kStopEquals);
    }
    parse_param_default(c, param, "type");
    return param;
  }

  void parse_param_default(Cursor& c, GenericParamInput& param,
                           base::TextView what) const {
    if (!peek_punct(c, '=')) {
      return;
    }
    ++c.pos;
    const tokens::TokenRange value = scan(c, kStopComma | kStopAngle);
    if (value.empty()) {
      fail_expected(what, c);
    }
    param.default_value = value;
  }

  // An optional `where` and its predicates, up to the body's brace group or
  // the `;` at depth 0. A `where` with no predicate is kept as such.
  void parse_where(Cursor& c, GenericsInput& generics) const {
    if (!peek_ident(c, "where")) {
      return;
    }
    WhereClause clause;
    base::Array<tokens::TokenRange> predicates;
    clause.where_token = c.pos++;
    while (!c.at_end() && !t_.is_punct(c.pos, ';') &&
           !t_.is_group(c.pos, tokens::Delimiter::Brace)) {
      tokens::TokenRange predicate =
          scan(c, kStopComma | kStopSemicolon | kStopBrace);
      if (predicate.empty()) {
        fail_expected("where predicate", c);
      }
      if (peek_punct(c, ',')) {
        predicate.end = ++c.pos;
      }
      predicates.push_back(predicate);
    }
    clause.predicates = arena_.keep(predicates);
    clause.tokens = {clause.where_token, c.pos};
    generics.where_clause = clause;
  }

  // ---- bodies -----------------------------------------------------------

  void parse_struct_body(Cursor& c, ItemInput& item) const {
    FieldSet& fields = item.body.fields;
    if (peek_ident(c, "where")) {
      parse_where(c, item.generics);
      if (peek_group(c, tokens::Delimiter::Brace)) {
        fields = parse_fields(c.pos);
        c.pos = t_.next_tree(c.pos);
      } else if (peek_punct(c, ';')) {
        ++c.pos;
      } else {
        fail_expected("`{` or `;`", c);
      }
      return;
    }
    if (peek_group(c, tokens::Delimiter::Brace)) {
      fields = parse_fields(c.pos);
      c.pos = t_.next_tree(c.pos);
    } else if (peek_group(c, tokens::Delimiter::Parenthesis)) {
      fields = parse_fields(c.pos);
      c.pos = t_.next_tree(c.pos);
      parse_where(c, item.generics);
      if (!peek_punct(c, ';')) {
        fail_expected("`;`", c);
      }
      ++c.pos;
    } else if (peek_punct(c, ';')) {
      ++c.pos;
    } else {
      fail_expected("`where`, `{`, `(` or `;`", c);
    }
  }

  tokens::TokenIndex expect_brace(Cursor& c) const {
    if (!peek_group(c, tokens::Delimiter::Brace)) {
      fail_expected("`{`", c);
    }
    const tokens::TokenIndex group = c.pos;
    c.pos = t_.next_tree(group);
    return group;
  }

  // After an element of a comma-separated list: the end, or a comma.
  void expect_comma_or_end(Cursor& c) const {
    if (c.at_end()) {
      return;
    }
    if (!t_.is_punct(c.pos, ',')) {
      fail_expected("`,`", c);
    }
    ++c.pos;
  }

  // The fields in a brace group (Named: each `name: type`) or a
  // parenthesis group (Unnamed: each a type). A field's type ends at a `=`,
  // after which comes its default value (`a: u32 = 1`, the
  // default_field_values feature; the compiler rejects one on an unnamed
  // field itself).
  FieldSet parse_fields(tokens::TokenIndex group) const {
    FieldSet set;
    set.shape = t_.is_group(group, tokens::Delimiter::Brace)
                    ? FieldShape::Named
                    : FieldShape::Unnamed;
    set.group = group;
    base::Array<FieldInput> fields;
    Cursor c{group + 1, t_.close_of(group)};
    while (!c.at_end()) {
      FieldInput field;
      field.attributes = parse_attributes(c);
      field.visibility = parse_visibility(c);
      if (set.shape == FieldShape::Named) {
        field.name = parse_name(c);
        if (!peek_punct(c, ':')) {
          fail_expected("`:`", c);
        }
        ++c.pos;
      }
      field.type = scan(c, kStopComma | kStopEquals);
      if (field.type.empty()) {
        fail_expected("type", c);
      }
      if (peek_punct(c, '=')) {
        ++c.pos;
        field.default_value = parse_expression(c);
      }
      fields.push_back(field);
      expect_comma_or_end(c);
    }
    set.fields = arena_.keep(fields);
    return set;
  }

  // A discriminant or a field's default: an expression up to the `,` that
  // ends the list element.
  tokens::TokenRange parse_expression(Cursor& c) const {
    const tokens::TokenRange expression = scan_expression(c);
    if (expression.empty()) {
      fail_expected("expression", c);
    }
    return expression;
  }

  base::View<VariantInput> parse_variants(tokens::TokenIndex group) const {
    base::Array<VariantInput> variants;
    Cursor c{group + 1, t_.close_of(group)};
    while (!c.at_end()) {
      VariantInput variant;
      variant.attributes = parse_attributes(c);
      // The grammar admits a visibility here (the compiler rejects it
      // later); it is read and dropped.
      parse_visibility(c);
      variant.name = parse_name(c);
      if (peek_group(c, tokens::Delimiter::Brace) ||
          peek_group(c, tokens::Delimiter::Parenthesis)) {
        variant.fields = parse_fields(c.pos);
        c.pos = t_.next_tree(c.pos);
      }
      if (peek_punct(c, '=')) {
        ++c.pos;
        variant.discriminant = parse_expression(c);
      }
      variants.push_back(variant);
      expect_comma_or_end(c);
    }
    return arena_.keep(variants);
  }

  const tokens::TokenBuffer& t_;
  bool structs_only_;
  base::Arena& arena_;
};

tokens::Expected<ItemInput> parse(const tokens::TokenBuffer& tokens,
                                  bool structs_only) {
  try {
    ItemInput item;
    item.source = tokens;
    Parser(tokens, structs_only, item.arena).parse_item(item);
    return base::move(item);
  } catch (ParseFailure& failure) {
    return base::move(failure.error);
  }
}

}  // namespace

tokens::Expected<ItemInput> parse_item(const tokens::TokenBuffer& tokens) {
  return parse(tokens, false);
}

tokens::Expected<ItemInput> parse_struct(const tokens::TokenBuffer& tokens) {
  return parse(tokens, true);
}

// Beside the parser, so that Expected<ItemInput> is compiled in one unit.
ItemInput expect_item(const tokens::TokenBuffer& tokens,
                      base::TextView context) {
  return tokens::expect(parse_item(tokens), context);
}

base::Optional<Ident> leading_ident(const tokens::TokenBuffer& tokens,
                                    tokens::TokenRange type) {
  // A type passed through a `macro_rules` fragment (`$t:ty`) arrives wrapped
  // in invisible groups; the type as written is inside them.
  while (type.begin < type.end &&
         tokens.is_group(type.begin, tokens::Delimiter::None) &&
         tokens.next_tree(type.begin) == type.end) {
    type = tokens.inside(type.begin);
  }
  tokens::TokenIndex i = type.begin;
  if (tokens.is_path_separator(i, type.end)) {
    i += 2;
  }
  if (i >= type.end || !tokens.is_ident(i) ||
      is_one_of(tokens.text(i), kNonPathTypeWords)) {
    return {};
  }
  const Ident first{i, tokens.text(i)};
  ++i;
  // The rest must continue the path: `::` and a segment, generic arguments
  // with or without a turbofish, or `Fn`-style arguments and return type.
  while (i < type.end) {
    if (tokens.is_path_separator(i, type.end)) {
      i += 2;
      if (i < type.end && tokens.is_ident(i)) {
        ++i;
      } else if (i >= type.end || !tokens.is_punct(i, '<')) {
        return {};
      }
    } else if (tokens.is_punct(i, '<')) {
      const base::Optional<tokens::TokenIndex> after =
          skip_angle_list(tokens, i, type.end);
      if (!after) {
        return {};
      }
      i = *after;
    } else if (tokens.is_group(i, tokens::Delimiter::Parenthesis)) {
      i = tokens.next_tree(i);
      if (tokens.is_arrow(i, type.end)) {
        return first;
      }
    } else {
      return {};
    }
  }
  return first;
}

}  // namespace vantrelo::item
