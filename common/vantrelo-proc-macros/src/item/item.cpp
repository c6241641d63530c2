#include "item/item.h"

namespace vantrelo::item {

bool AttributeInput::is(base::TextView name) const {
  if (leading_colons || path.size() != 1) {
    return false;
  }
  // rustc reads `#[r#deprecated]` as `#[deprecated]`, and a helper
  // attribute written raw as the helper itself.
  return tokens::unraw(path.front().text) == name;
}

ItemInput::ItemInput(ItemInput&& other) noexcept = default;

tokens::TokenStream ItemInput::copied(tokens::TokenRange range) const {
  tokens::TokenStream out;
  out.copy(source, range);
  return out;
}

tokens::TokenStream ItemInput::copied(base::View<AttributeInput> list) const {
  tokens::TokenStream out;
  for (const AttributeInput& attribute : list) {
    out.copy(source, attribute.tokens);
  }
  return out;
}

}  // namespace vantrelo::item
