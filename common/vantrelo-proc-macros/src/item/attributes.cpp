// The reader of helper-attribute lists, and the walk of the cfg_attrs that
// gate a field. The reader's messages are the ones users see inside the
// generators' failures, so they are kept word for word.
#include "item/attributes.h"

#include <cstdint>

#include "base/utility.h"

namespace vantrelo::item {

namespace {

// `#[path(...)]` as the first two messages show the attribute.
base::Text written_form(const AttributeInput& attribute) {
  base::Text path;
  for (const Ident& segment : attribute.path) {
    if (!path.empty()) {
      path += "::";
    }
    path += segment.text;
  }
  const base::TextView hash =
      attribute.style == AttributeInput::Style::Inner ? "#!" : "#";
  return tokens::format_message("{}[{}(...)]", {hash, path});
}

// The failures of the reader, each built by one of these two, so that a
// failure site is a single call.
//
// An attribute without a parenthesised list: the message ends with the
// attribute as written.
base::Optional<tokens::MacroError> list_error(base::TextView message,
                                              const AttributeInput& attribute) {
  return tokens::MacroError(message + written_form(attribute),
                            attribute.tokens);
}

// An entry's error, at the tree at `at`, or at the end of the list.
base::Optional<tokens::MacroError> entry_error(
    base::TextView message, const tokens::TokenBuffer& tokens,
    tokens::TokenIndex at, tokens::TokenIndex end) {
  return tokens::MacroError(
      message, at < end ? tokens::TokenRange{at, tokens.next_tree(at)}
                        : tokens::TokenRange{end, end});
}

bool is_numeric_literal(const tokens::TokenBuffer& tokens,
                        tokens::TokenIndex i) {
  if (!tokens.is_literal(i)) {
    return false;
  }
  const base::TextView text = tokens.text(i);
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// One step of writing the gating part of a cfg_attr: a copied input range,
// a parenthesis of a nested cfg_attr, or a comma made here.
struct CfgPiece {
  enum class Kind : std::uint8_t { Copy, Open, Close, Comma };
  Kind kind = Kind::Copy;
  tokens::TokenRange range;  // Copy
};

// A cfg_attr being read: its entries left, and where its pieces start, so
// that one gating nothing is taken back whole.
struct CfgFrame {
  tokens::TokenIndex next = 0;
  tokens::TokenIndex end = 0;
  std::uint32_t mark = 0;
  bool kept = false;
};

// Whether the entry [begin, end) of a cfg_attr's list is `word(...)`; the
// word may be written raw (`r#cfg(...)`), which rustc reads as the word.
bool is_cfg_entry(const tokens::TokenBuffer& tokens, tokens::TokenIndex begin,
                  tokens::TokenIndex end, base::TextView word) {
  return tokens.is_ident(begin) && tokens::unraw(tokens.text(begin)) == word &&
         begin + 1 < end &&
         tokens.is_group(begin + 1, tokens::Delimiter::Parenthesis) &&
         tokens.next_tree(begin + 1) == end;
}

// Opens the cfg_attr named at `name`, whose list is the group at `list`:
// `cfg_attr(` and its predicate, then its entries to read. A list without a
// predicate and a comma is left out.
void enter_cfg_attr(const tokens::TokenBuffer& tokens, tokens::TokenIndex name,
                    tokens::TokenIndex list, base::Array<CfgPiece>& pieces,
                    base::Array<CfgFrame>& frames) {
  using Kind = CfgPiece::Kind;
  const tokens::TokenRange inside = tokens.inside(list);
  tokens::TokenIndex comma = inside.begin;
  while (comma < inside.end && !tokens.is_punct(comma, ',')) {
    comma = tokens.next_tree(comma);
  }
  if (comma == inside.end) {
    return;
  }
  const auto mark = static_cast<std::uint32_t>(pieces.size());
  pieces.push_back({Kind::Copy, {name, name + 1}});
  pieces.push_back({Kind::Open, {}});
  pieces.push_back({Kind::Copy, {inside.begin, comma}});
  pieces.push_back({Kind::Comma, {}});
  frames.push_back({comma + 1, inside.end, mark, false});
}

// The part of one `#[cfg_attr(predicate, ...)]` that gates, written into
// `out`; nothing when it holds no `cfg`. The nesting is walked with a stack
// of its own, not by recursion.
void write_gating_cfg_attr(tokens::TokenStream& out,
                           const tokens::TokenBuffer& tokens,
                           const AttributeInput& attribute) {
  using Kind = CfgPiece::Kind;
  base::Array<CfgPiece> pieces;
  base::Array<CfgFrame> frames;
  enter_cfg_attr(tokens, attribute.path.front().index, attribute.list, pieces,
                 frames);
  while (!frames.empty()) {
    CfgFrame& frame = frames.back();
    if (frame.next >= frame.end) {
      const CfgFrame done = frame;
      frames.pop_back();
      if (!done.kept) {
        while (pieces.size() > done.mark) {
          pieces.pop_back();
        }
        continue;
      }
      pieces.push_back({Kind::Close, {}});
      if (!frames.empty()) {
        frames.back().kept = true;
        pieces.push_back({Kind::Comma, {}});
      }
      continue;
    }
    const tokens::TokenIndex begin = frame.next;
    tokens::TokenIndex end = begin;
    while (end < frame.end && !tokens.is_punct(end, ',')) {
      end = tokens.next_tree(end);
    }
    frame.next = end < frame.end ? end + 1 : end;
    if (is_cfg_entry(tokens, begin, end, "cfg")) {
      frame.kept = true;
      pieces.push_back({Kind::Copy, {begin, end}});
      pieces.push_back({Kind::Comma, {}});
    } else if (is_cfg_entry(tokens, begin, end, "cfg_attr")) {
      // `frame` is not used after this: the push may move it.
      enter_cfg_attr(tokens, begin, begin + 1, pieces, frames);
    }
  }
  if (pieces.empty()) {
    return;
  }
  tokens::TokenStream inner;
  for (const CfgPiece& piece : pieces) {
    switch (piece.kind) {
      case Kind::Copy:
        inner.copy(tokens, piece.range);
        break;
      case Kind::Open:
        inner.open(tokens::Delimiter::Parenthesis);
        break;
      case Kind::Close:
        inner.close(tokens::Delimiter::Parenthesis);
        break;
      case Kind::Comma:
        inner.punct(',', false);
        break;
    }
  }
  out.punct('#', false);
  out.group(tokens::Delimiter::Bracket, inner);
}

}  // namespace

AttributeListReader::AttributeListReader(const tokens::TokenBuffer& tokens,
                                         const AttributeInput& attribute)
    : tokens_(tokens) {
  switch (attribute.arguments) {
    case AttributeInput::Arguments::None:
      error_ = list_error("expected attribute arguments in parentheses: ",
                          attribute);
      return;
    case AttributeInput::Arguments::Value:
      error_ = list_error("expected parentheses: ", attribute);
      return;
    case AttributeInput::Arguments::List:
      break;
  }
  const tokens::TokenRange inside = tokens.inside(attribute.list);
  at_ = inside.begin;
  end_ = inside.end;
}

bool AttributeListReader::next(NestedPath& entry) {
  if (error_ || at_ >= end_) {
    return false;
  }
  tokens::TokenIndex i = at_;
  const tokens::TokenIndex end = end_;
  if (after_entry_) {
    if (!tokens_.is_punct(i, ',')) {
      error_ = entry_error("expected `,`", tokens_, i, end);
      return false;
    }
    at_ = ++i;
    if (i >= end) {
      return false;
    }
  }
  entry.leading_colons = false;
  entry.segments.clear();
  if (tokens_.is_path_separator(i, end)) {
    entry.leading_colons = true;
    i += 2;
  }
  if (i >= end) {
    error_ = entry_error("expected nested attribute", tokens_, i, end);
    return false;
  }
  if (!tokens_.is_ident(i)) {
    const bool literal =
        tokens_.is_literal(i) || (tokens_.is_punct(i, '-') && i + 1 < end &&
                                  is_numeric_literal(tokens_, i + 1));
    error_ = entry_error(literal ? "unexpected literal in nested attribute, "
                                   "expected ident"
                                 : "unexpected token in nested attribute, "
                                   "expected ident",
                         tokens_, i, end);
    return false;
  }
  entry.segments.push_back({i, tokens_.text(i)});
  ++i;
  while (tokens_.is_path_separator(i, end)) {
    i += 2;
    if (i >= end || !tokens_.is_ident(i)) {
      error_ = entry_error("expected ident", tokens_, i, end);
      return false;
    }
    entry.segments.push_back({i, tokens_.text(i)});
    ++i;
  }
  at_ = i;
  after_entry_ = true;
  return true;
}

const AttributeInput* find_attribute(base::View<AttributeInput> attributes,
                                     base::TextView name) {
  for (const AttributeInput& attribute : attributes) {
    if (attribute.is(name)) {
      return &attribute;
    }
  }
  return nullptr;
}

tokens::Expected<WordSet> read_words(
    const tokens::TokenBuffer& tokens, const AttributeInput& attribute,
    std::initializer_list<base::TextView> words,
    base::TextView invalid_message) {
  WordSet seen = 0;
  AttributeListReader reader(tokens, attribute);
  NestedPath entry;
  while (reader.next(entry)) {
    unsigned bit = 0;
    const base::TextView* word = words.begin();
    while (word != words.end() && !entry.is(*word)) {
      ++word;
      ++bit;
    }
    if (word == words.end()) {
      return tokens::MacroError(invalid_message);
    }
    seen |= WordSet{1} << bit;
  }
  if (reader.error()) {
    return base::move(*reader.error());
  }
  return seen;
}

tokens::TokenStream gating_cfgs(const tokens::TokenBuffer& tokens,
                                base::View<AttributeInput> attributes) {
  tokens::TokenStream out;
  for (const AttributeInput& attribute : attributes) {
    if (attribute.is("cfg")) {
      out.copy(tokens, attribute.tokens);
    } else if (attribute.is("cfg_attr") &&
               attribute.arguments == AttributeInput::Arguments::List) {
      write_gating_cfg_attr(out, tokens, attribute);
    }
  }
  return out;
}

}  // namespace vantrelo::item
