#include "support/item_end.h"

#include <cstdint>

namespace vantrelo::support {

using tokens::Delimiter;
using tokens::TokenIndex;

bool is_item_keyword(const tokens::TokenBuffer& t, TokenIndex i,
                     TokenIndex end) {
  return i + 1 < end && t.is_ident(i + 1) &&
         (t.is_ident(i, "struct") || t.is_ident(i, "enum") ||
          t.is_ident(i, "union"));
}

std::optional<TokenIndex> item_end(const tokens::TokenBuffer& t,
                                   TokenIndex first, TokenIndex end) {
  const bool keyword = is_item_keyword(t, first, end);
  const bool is_struct = keyword && t.is_ident(first, "struct");
  bool seen_where = false;
  bool tuple = false;
  std::uint32_t depth = 0;
  TokenIndex i = keyword ? first + 2 : first;
  while (i < end && t.kind(i) != tokens::TokenKind::GroupClose) {
    if (t.is_arrow(i, end)) {
      i += 2;
      continue;
    }
    if (t.is_punct(i, '<')) {
      ++depth;
    } else if (t.is_punct(i, '>')) {
      depth = depth > 0 ? depth - 1 : 0;
    } else if (depth == 0) {
      if (t.is_ident(i, "where")) {
        seen_where = true;
      } else if (t.is_group(i, Delimiter::Brace) && !tuple) {
        return t.next_tree(i);
      } else if (t.is_punct(i, ';') && (is_struct || !keyword)) {
        return i + 1;
      } else if (is_struct && !seen_where &&
                 t.is_group(i, Delimiter::Parenthesis)) {
        tuple = true;
      }
    }
    i = t.next_tree(i);
  }
  return std::nullopt;
}

}  // namespace vantrelo::support
