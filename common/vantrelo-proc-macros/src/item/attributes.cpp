// The reader of helper-attribute lists. Its messages are the ones users see
// inside the generators' failures, so they are kept word for word.
#include "item/attributes.h"

#include "base/utility.h"

namespace vantrelo::tokens {

namespace {

// `#[path(...)]` as the first two messages show the attribute.
Text written_form(const AttributeInput& attribute) {
  Text path;
  for (const Ident& segment : attribute.path) {
    if (!path.empty()) {
      path += "::";
    }
    path += segment.text;
  }
  const TextView hash =
      attribute.style == AttributeInput::Style::Inner ? "#!" : "#";
  return format_message("{}[{}(...)]", {hash, path});
}

// The failures of the reader, each built by one of these two, so that a
// failure site is a single call.
//
// An attribute without a parenthesised list: the message ends with the
// attribute as written.
Optional<MacroError> list_error(TextView message,
                                const AttributeInput& attribute) {
  return MacroError(message + written_form(attribute), attribute.tokens);
}

// An entry's error, at the tree at `at`, or at the end of the list.
Optional<MacroError> entry_error(TextView message, const TokenBuffer& tokens,
                                 TokenIndex at, TokenIndex end) {
  return MacroError(message, at < end ? TokenRange{at, tokens.next_tree(at)}
                                      : TokenRange{end, end});
}

bool is_numeric_literal(const TokenBuffer& tokens, TokenIndex i) {
  if (!tokens.is_literal(i)) {
    return false;
  }
  const TextView text = tokens.text(i);
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

}  // namespace

Optional<MacroError> read_attribute_list(const TokenBuffer& tokens,
                                         const AttributeInput& attribute,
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
  const TokenRange inside = tokens.inside(attribute.list);
  TokenIndex i = inside.begin;
  const TokenIndex end = inside.end;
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
    if (Optional<MacroError> error = handler(entry)) {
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

const AttributeInput* find_attribute(View<AttributeInput> attributes,
                                     TextView name) {
  for (const AttributeInput& attribute : attributes) {
    if (attribute.is(name)) {
      return &attribute;
    }
  }
  return nullptr;
}

Expected<WordSet> read_words(const TokenBuffer& tokens,
                             const AttributeInput& attribute,
                             std::initializer_list<TextView> words,
                             TextView invalid_message) {
  WordSet seen = 0;
  Optional<MacroError> error = read_attribute_list(
      tokens, attribute, [&](const NestedPath& entry) -> Optional<MacroError> {
        unsigned bit = 0;
        for (const TextView word : words) {
          if (entry.is(word)) {
            seen |= WordSet{1} << bit;
            return {};
          }
          ++bit;
        }
        return MacroError(invalid_message);
      });
  if (error) {
    return move(*error);
  }
  return seen;
}

}  // namespace vantrelo::tokens
