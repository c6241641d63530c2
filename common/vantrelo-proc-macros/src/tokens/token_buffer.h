// The input tokens: a read-only view over the flat records the bridge hands
// in. A group's open record knows the index of its close record, so skipping a
// whole group is one step; pieces of the parsed model are index ranges into
// this buffer, never copies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "abi.h"
#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"

namespace vantrelo::tokens {

static_assert(sizeof(vt_record) == 16, "the bridge relies on 16-byte records");

using TokenIndex = std::uint32_t;

enum class TokenKind : std::uint8_t {
  Ident = VT_IN_IDENT,
  Punct = VT_IN_PUNCT,
  Literal = VT_IN_LITERAL,
  GroupOpen = VT_IN_GROUP_OPEN,
  GroupClose = VT_IN_GROUP_CLOSE,
};

enum class Delimiter : std::uint8_t {
  Parenthesis = VT_DELIM_PARENTHESIS,
  Brace = VT_DELIM_BRACE,
  Bracket = VT_DELIM_BRACKET,
  None = VT_DELIM_NONE,
};

// A run of sibling trees [begin, end): begin is the first tree's record, end
// the record after the last tree. An empty range has begin == end.
struct TokenRange {
  TokenIndex begin = 0;
  TokenIndex end = 0;

  bool empty() const { return begin == end; }
  friend bool operator==(const TokenRange&, const TokenRange&) = default;
};

// Record fields index the records and the text with 32 bits: the most an
// input may hold of each.
constexpr std::uint64_t kMaxInputRecords = UINT32_MAX;
constexpr std::uint64_t kMaxInputTextBytes = UINT32_MAX;

// The limit an input of `records` records and `text_bytes` bytes of token
// text passes, as the message the user reads, or an empty text when it
// passes none. Taken as 64-bit counts, so that it is the same check, and
// can be tested, wherever size_t is narrower.
base::Text input_size_problem(std::uint64_t records, std::uint64_t text_bytes);

// An identifier's text as rustc reads it: the bare word of a raw identifier
// (`type` for `r#type`), any other text as it is.
base::TextView unraw(base::TextView ident_text);

class TokenBuffer {
 public:
  TokenBuffer() = default;
  TokenBuffer(base::View<vt_record> records, base::TextView text)
      : records_(records), text_(text) {}

  // Checks that the records are well formed: no more of them, nor of their
  // text, than 32 bits index (input_size_problem), known kinds, texts inside
  // the text buffer, groups properly nested with matching delimiters. The core
  // never reads a buffer that failed this check. Returns the problem, or an
  // empty text.
  base::Text validate() const;

  VANTRELO_ALWAYS_INLINE TokenIndex size() const {
    return static_cast<TokenIndex>(records_.size());
  }
  TokenRange all() const { return {0, size()}; }

  VANTRELO_ALWAYS_INLINE TokenKind kind(TokenIndex i) const {
    return static_cast<TokenKind>(records_[i].kind);
  }
  VANTRELO_ALWAYS_INLINE bool is_ident(TokenIndex i) const {
    return kind(i) == TokenKind::Ident;
  }
  VANTRELO_ALWAYS_INLINE bool is_punct(TokenIndex i) const {
    return kind(i) == TokenKind::Punct;
  }
  VANTRELO_ALWAYS_INLINE bool is_literal(TokenIndex i) const {
    return kind(i) == TokenKind::Literal;
  }
  VANTRELO_ALWAYS_INLINE bool is_group(TokenIndex i) const {
    return kind(i) == TokenKind::GroupOpen;
  }

  // Ident text as the compiler prints it (`r#` kept), or a literal's source.
  // Taken as it is: validate has checked that it lies inside the text.
  VANTRELO_ALWAYS_INLINE base::TextView text(TokenIndex i) const {
    return {text_.data() + records_[i].text_start, records_[i].text_len};
  }
  VANTRELO_ALWAYS_INLINE bool is_raw(TokenIndex i) const {
    return records_[i].flag != 0;
  }
  VANTRELO_ALWAYS_INLINE char punct(TokenIndex i) const {
    return static_cast<char>(records_[i].value);
  }
  VANTRELO_ALWAYS_INLINE bool joint(TokenIndex i) const {
    return records_[i].flag != 0;
  }
  VANTRELO_ALWAYS_INLINE Delimiter delimiter(TokenIndex i) const {
    return static_cast<Delimiter>(records_[i].flag);
  }
  VANTRELO_ALWAYS_INLINE TokenIndex close_of(TokenIndex open) const {
    return records_[open].value;
  }
  // The trees inside a group, without its delimiters.
  VANTRELO_ALWAYS_INLINE TokenRange inside(TokenIndex open) const {
    return {open + 1, close_of(open)};
  }
  // The record after the tree that starts at i.
  VANTRELO_ALWAYS_INLINE TokenIndex next_tree(TokenIndex i) const {
    return is_group(i) ? close_of(i) + 1 : i + 1;
  }

  // Convenience tests used throughout the parser.
  VANTRELO_ALWAYS_INLINE bool is_ident(TokenIndex i,
                                       base::TextView word) const {
    return is_ident(i) && text(i) == word;
  }
  VANTRELO_ALWAYS_INLINE bool is_punct(TokenIndex i, char c) const {
    return is_punct(i) && punct(i) == c;
  }
  VANTRELO_ALWAYS_INLINE bool is_group(TokenIndex i, Delimiter d) const {
    return is_group(i) && delimiter(i) == d;
  }
  // `::` at i, before `end`: a joint `:` followed by a `:`. Two alone
  // colons (`: :`, written with a space) are two colons, not a path
  // separator.
  bool is_path_separator(TokenIndex i, TokenIndex end) const;
  // `->` at i, before `end`: a `-` followed by `>`, which is never a closing
  // angle bracket. Spacing says nothing reliable, so it is not looked at.
  bool is_arrow(TokenIndex i, TokenIndex end) const;

  base::View<vt_record> records() const { return records_; }
  base::TextView text_buffer() const { return text_; }

 private:
  base::View<vt_record> records_;
  base::TextView text_;
};

}  // namespace vantrelo::tokens
