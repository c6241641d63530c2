/*
 * Matches attribute paths, copies pieces of an item out of its own token buffer, and unwraps parse
 * results.
 */
#include "item/item.h"

namespace vantrelo::tokens {

bool AttributeInput::is(TextView name) const {
  // The size test guards `front()`: an attribute with malformed brackets has an empty path.
  return !leading_colons && path.size() == 1 && path.front().text == name;
}

TokenStream ItemInput::copied(TokenRange range) const {
  TokenStream out;
  out.copy(source, range);
  return out;
}

TokenStream ItemInput::copied(View<AttributeInput> list) const {
  TokenStream out;
  for (const AttributeInput& attribute : list) {
    out.copy(source, attribute.tokens);
  }
  return out;
}

ItemInput expect_item(const TokenBuffer& tokens, TextView context) {
  return expect(parse_item(tokens), context);
}

}  // namespace vantrelo::tokens
