#include "support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "support/literals.h"
#include "support/print.h"
#include "tokens/errors.h"

namespace vantrelo::testing {

using tokens::Delimiter;
using tokens::TokenBuffer;
using tokens::TokenIndex;
using tokens::TokenKind;

namespace {

void append_copied(std::string& out, std::string_view text) {
  out += "«";
  out += text;
  out += "» ";
}

// An input token as it prints: idents and literals by text, puncts by char.
std::string input_text(const TokenBuffer& input, TokenIndex i) {
  switch (input.kind(i)) {
    case TokenKind::Ident:
    case TokenKind::Literal:
      return std::string(input.text(i));
    case TokenKind::Punct:
      return std::string(1, input.punct(i));
    case TokenKind::GroupOpen:
      return std::string(support::open_text(input.delimiter(i)));
    case TokenKind::GroupClose:
      return std::string(support::close_text(input.delimiter(i)));
  }
  return {};
}

std::string made_literal(std::string_view source) {
  if (auto value = support::string_literal_value(source)) {
    return std::string(tokens::debug_string(*value).view());
  }
  if (auto number = support::unsuffixed_integer_value(source)) {
    return std::to_string(*number);
  }
  return std::string(source);
}

}  // namespace

support::LexedSource lex_item(std::string_view source) {
  auto lexed = support::lex(source, support::Spacing::Compiler);
  if (!lexed.ok()) {
    // As a std::string: clang finds gtest's Message::operator<< and Text's
    // equally good for a Text.
    ADD_FAILURE() << "source does not lex: "
                  << std::string(lexed.error().debug_form()) << "\n"
                  << source;
    return {};
  }
  return std::move(lexed.value());
}

std::string describe(const tokens::TokenStream& output,
                     const TokenBuffer& input) {
  return support::print_output(output, input, support::Copies::Marked);
}

std::string describe_template(std::string_view expected) {
  // Strip the markers, remembering the copied byte ranges.
  std::string stripped;
  std::vector<std::pair<std::size_t, std::size_t>> copied;
  constexpr std::string_view kOpen = "«";
  constexpr std::string_view kClose = "»";
  std::size_t pos = 0;
  while (pos < expected.size()) {
    if (expected.substr(pos).starts_with(kOpen)) {
      copied.emplace_back(stripped.size(), std::string::npos);
      pos += kOpen.size();
    } else if (expected.substr(pos).starts_with(kClose)) {
      if (copied.empty()) {
        throw std::invalid_argument("unbalanced » in expected template");
      }
      copied.back().second = stripped.size();
      pos += kClose.size();
    } else {
      stripped += expected[pos++];
    }
  }
  auto lexed = support::lex(stripped, support::Spacing::Template);
  if (!lexed.ok()) {
    return "expected template does not lex: " +
           std::string(lexed.error().debug_form().view());
  }
  const TokenBuffer buffer = lexed.value().buffer();
  const auto is_copied = [&](TokenIndex i) {
    const std::size_t at = lexed.value().offsets[i];
    for (const auto& [begin, end] : copied) {
      if (at >= begin && at < end) {
        return true;
      }
    }
    return false;
  };
  std::string out;
  for (TokenIndex i = 0; i < buffer.size(); ++i) {
    if (is_copied(i)) {
      append_copied(out, input_text(buffer, i));
      continue;
    }
    switch (buffer.kind(i)) {
      case TokenKind::Punct:
        out += buffer.punct(i);
        if (!buffer.joint(i)) {
          out += ' ';
        }
        break;
      case TokenKind::Literal:
        out += made_literal(buffer.text(i));
        out += ' ';
        break;
      default:
        out += input_text(buffer, i);
        out += ' ';
    }
  }
  if (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

std::string expand(GeneratorFn generator, std::string_view source) {
  const support::LexedSource lexed = lex_item(source);
  try {
    return describe(generator(lexed.buffer()), lexed.buffer());
  } catch (const tokens::ExpansionFailure& failure) {
    return "failure: " + std::string(failure.message.view());
  }
}

}  // namespace vantrelo::testing
