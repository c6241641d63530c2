/*
 * Parses one item, or ends the expansion with `context` prefixed.
 */
#include "item.h"

namespace vantrelo::tokens {

ItemInput expect_item(const TokenBuffer& tokens, std::string_view context) {
  return expect(parse_item(tokens), context);
}

}  // namespace vantrelo::tokens
