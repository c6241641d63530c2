#include "item/item.h"

namespace vantrelo::tokens {

ItemInput expect_item(const TokenBuffer& tokens, TextView context) {
  return expect(parse_item(tokens), context);
}

}  // namespace vantrelo::tokens
