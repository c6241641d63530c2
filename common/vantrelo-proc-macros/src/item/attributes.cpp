// The reader of helper-attribute lists. Its messages are the ones users see
// inside the generators' failures, so they are kept word for word.
#include "item/attributes.h"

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

}  // namespace

base::Optional<tokens::MacroError> read_attribute_list(
    const tokens::TokenBuffer& tokens, const AttributeInput& attribute,
    EntryHandler handler) {
  switch (attribute.arguments) {
    case AttributeInput::Arguments::None:
      return list_error("expected attribute arguments in parentheses: ",
                        attribute);
    case AttributeInput::Arguments::Value:
      return list_error("expected parentheses: ", attribute);
    case AttributeInput::Arguments::List:
      break;
  }
  const tokens::TokenRange inside = tokens.inside(attribute.list);
  tokens::TokenIndex i = inside.begin;
  const tokens::TokenIndex end = inside.end;
  while (i < end) {
    NestedPath entry;
    if (tokens.is_path_separator(i, end)) {
      entry.leading_colons = true;
      i += 2;
    }
    if (i >= end) {
      return entry_error("expected nested attribute", tokens, i, end);
    }
    if (!tokens.is_ident(i)) {
      const bool literal =
          tokens.is_literal(i) || (tokens.is_punct(i, '-') && i + 1 < end &&
                                   is_numeric_literal(tokens, i + 1));
      return entry_error(literal ? "unexpected literal in nested attribute, "
                                   "expected ident"
                                 : "unexpected token in nested attribute, "
                                   "expected ident",
                         tokens, i, end);
    }
    entry.segments.push_back({i, tokens.text(i)});
    ++i;
    while (tokens.is_path_separator(i, end)) {
      i += 2;
      if (i >= end || !tokens.is_ident(i)) {
        return entry_error("expected ident", tokens, i, end);
      }
      entry.segments.push_back({i, tokens.text(i)});
      ++i;
    }
    if (base::Optional<tokens::MacroError> error = handler(entry)) {
      return error;
    }
    if (i >= end) {
      break;
    }
    if (!tokens.is_punct(i, ',')) {
      return entry_error("expected `,`", tokens, i, end);
    }
    ++i;
  }
  return {};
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
  base::Optional<tokens::MacroError> error = read_attribute_list(
      tokens, attribute,
      [&](const NestedPath& entry) -> base::Optional<tokens::MacroError> {
        unsigned bit = 0;
        for (const base::TextView word : words) {
          if (entry.is(word)) {
            seen |= WordSet{1} << bit;
            return {};
          }
          ++bit;
        }
        return tokens::MacroError(invalid_message);
      });
  if (error) {
    return base::move(*error);
  }
  return seen;
}

}  // namespace vantrelo::item
