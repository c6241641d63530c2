// A lexer for Rust source text. Templates are lexed with it, and the C++
// tests and tools use it to turn item sources into the tokens the compiler
// would hand a macro.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"
#include "tokens/errors.h"
#include "tokens/token_buffer.h"

namespace vantrelo::support {

// How puncts are joined.
// Compiler: as rustc hands them to a macro, a punct is joint exactly when the
//   next character is another punct (`>>,` gives joint, joint, alone), and
//   the `'` of a lifetime is joint.
// Template: the output rule of the generators: `::` `->` `=>` `>>` `||` are
//   joint-then-alone, every other punct is alone, and the `'` of a lifetime
//   is joint.
enum class Spacing : std::uint8_t { Compiler, Template };

struct LexedSource {
  base::Array<vt_record> records;
  base::Text text;
  // Byte offset in the source of the token each record stands for (for a
  // close record, of its closing delimiter).
  base::Array<std::uint32_t> offsets;

  tokens::TokenBuffer buffer() const {
    return tokens::TokenBuffer(records, text);
  }
};

// Lexes a whole source text into flat records. Comments vanish except doc
// comments, which become `#[doc = "..."]` (`#![doc = "..."]` for inner ones)
// as the compiler makes them. Fails on text that is not Rust tokens
// (unterminated literals or comments, unbalanced delimiters, stray chars).
tokens::Expected<LexedSource> lex(base::TextView source, Spacing spacing);

}  // namespace vantrelo::support
