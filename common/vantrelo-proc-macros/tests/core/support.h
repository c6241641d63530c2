// Shared helpers of the core's tests: item sources lexed as the compiler
// would hand them over, and a printed form of output streams in which two
// streams compare equal exactly when their tokens, spacing, delimiters and
// origins (copied or made) agree.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/lexer.h"
#include "tokens/quote.h"
#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo::testing {

// The core's own containers as the standard ones, for comparisons.
inline std::optional<std::string> as_std(
    const base::Optional<base::Text>& value) {
  if (!value) {
    return std::nullopt;
  }
  return std::string(value->view());
}
template <typename T>
std::optional<T> as_std(const base::Optional<T>& value) {
  if (!value) {
    return std::nullopt;
  }
  return *value;
}
template <typename T>
std::vector<T> as_std(const base::Array<T>& values) {
  return std::vector<T>(values.begin(), values.end());
}

// Lexes with the compiler's spacing; a lexing error fails the test.
support::LexedSource lex_item(std::string_view source);

// The output printed one token after another: a joint punct is followed
// directly by the next token, every other token by a space; tokens copied
// from `input` are written «like this»; made string literals as their value
// in Rust debug form.
std::string describe(const tokens::TokenStream& output,
                     const tokens::TokenBuffer& input);

// The same printed form for an expected template in the generators'
// notation: lexed with the template spacing rule, and every token that
// stands between « and » marked as copied.
std::string describe_template(std::string_view expected);

// A template lexed and filled on every call, for tests; generators keep
// theirs in function-local constants.
inline tokens::TokenStream quote(
    std::string_view template_text,
    std::initializer_list<tokens::Binding> bindings = {}) {
  return tokens::LexedTemplate(template_text).as_template().expand(bindings);
}

// Runs a generator on an item source: the printed output, or the exact
// failure message prefixed with "failure: ".
using GeneratorFn = tokens::TokenStream (*)(const tokens::TokenBuffer&);
std::string expand(GeneratorFn generator, std::string_view source);

}  // namespace vantrelo::testing
