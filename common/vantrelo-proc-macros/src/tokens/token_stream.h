// The output under construction: flat records in the ABI's layout, so the
// registry hands them to the bridge without a conversion. Tokens made here are
// placed at the call site by the bridge; copy records reproduce an input tree
// with its source position.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"
#include "tokens/token_buffer.h"

namespace vantrelo::tokens {

enum class IntegerSuffix : std::uint8_t { None, Usize };

class TokenStream {
 public:
  // The destructor and the move assignment are defined in token_stream.cpp:
  // every file makes and drops streams, and inline ones would be compiled
  // again in each unit.
  TokenStream() = default;
  TokenStream(const TokenStream&) = default;
  TokenStream(TokenStream&&) noexcept = default;
  TokenStream& operator=(const TokenStream&) = default;
  TokenStream& operator=(TokenStream&& other) noexcept;
  ~TokenStream();

  // An identifier from text; `r#name` makes a raw identifier. An invalid
  // text ends the expansion.
  void ident(base::TextView text);
  // An operator: one punct per character, all joint but the last.
  void op(base::TextView chars);
  void punct(char c, bool joint);
  // Joins the last record, a punct, to the punct that follows it.
  void set_last_joint() { records_.back().flag = 1; }
  // A lifetime from its text, such as `'static`: a joint `'` and an ident.
  void lifetime(base::TextView text);
  // A group around a finished inner stream.
  void group(Delimiter delimiter, const TokenStream& inner);
  void string_literal(base::TextView value);
  void integer_literal(std::uint64_t value, IntegerSuffix suffix);
  // A literal given in source form that has no typed constructor here.
  void source_literal(base::TextView source);
  // Made trees given as one Rust source text (VT_OUT_SOURCE in abi.h).
  void source(base::TextView text);
  // One input tree, a whole group included.
  void copy(TokenIndex tree);
  // Every tree of an input range.
  void copy(const TokenBuffer& buffer, TokenRange range);
  void append(const TokenStream& other);
  // The records [begin, end) of another stream.
  void append(const TokenStream& other, std::uint32_t begin, std::uint32_t end);

  // Flags the last copy of each input tree (see VT_OUT_COPY); done once,
  // on the finished output of an input of `input_size` records.
  void mark_last_copies(std::size_t input_size);

  // Group delimiters without an inner stream, for builders that emit a
  // template in one pass. Every open needs its close.
  void open(Delimiter delimiter);
  void close(Delimiter delimiter);

  // Room for `records` more records and `text` more bytes of text, growing
  // at least geometrically so that repeated calls stay linear.
  void reserve_more(std::size_t records, std::size_t text);

  // Empties the stream and keeps its memory, for a stream that is filled
  // again.
  void clear() {
    records_.clear();
    text_.clear();
  }

  bool empty() const { return records_.empty(); }
  base::View<vt_record> records() const { return records_; }
  base::TextView text() const { return text_; }

 private:
  void push(std::uint8_t kind, std::uint8_t flag, std::uint32_t value,
            base::TextView text);

  base::Array<vt_record> records_;
  base::Text text_;
};

// True for a text that `TokenStream::ident` accepts.
bool is_valid_ident_text(base::TextView text);

}  // namespace vantrelo::tokens
