// Character-level helpers shared by the lexer, the literal reader and the
// messages: UTF-8 in and out, hex digits, `\u{..}` escapes.
#pragma once

#include <cstddef>

#include "base/text.h"
#include "base/text_view.h"

namespace vantrelo::base {

// Decodes the UTF-8 character at text[pos], advancing pos past it. Returns
// U+FFFD and advances one byte for an invalid sequence (overlong forms,
// surrogates, values past U+10FFFF, truncated sequences).
char32_t decode_utf8(TextView text, std::size_t& pos);

bool is_valid_utf8(TextView text);

void append_utf8(Text& out, char32_t c);

// `\u{1f}`: the escape Rust's Debug writes for a character it does not
// print.
void append_unicode_escape(Text& out, char32_t c);

// 0 to 15 for a hex digit, -1 for anything else.
int hex_value(char32_t c);

}  // namespace vantrelo::base
