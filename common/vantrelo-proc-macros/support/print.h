// Output records as text, for the tests and the tools: one token after
// another, a joint punct followed directly by the next token and every other
// token by a space; made string literals in Rust debug form, `usize`
// literals with their suffix. A source record prints as the tokens the
// compiler lexes from it.
#pragma once

#include <string>
#include <string_view>

#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo::support {

enum class Copies {
  // Each copied token written «like this», an invisible group as ⁅ ⁆: two
  // outputs print alike exactly when their tokens, spacing, delimiters and
  // origins (copied or made) agree.
  Marked,
  // Copied tokens written as the input has them, invisible groups dropped:
  // the output as source text.
  Inline,
};

std::string print_output(const tokens::TokenStream& output,
                         const tokens::TokenBuffer& input, Copies copies);

// How a delimiter opens and closes in the printed forms; ⁅ ⁆ for an
// invisible group.
std::string_view open_text(tokens::Delimiter delimiter);
std::string_view close_text(tokens::Delimiter delimiter);

}  // namespace vantrelo::support
