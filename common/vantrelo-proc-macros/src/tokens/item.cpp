// The parsed model's special members, compiled once here rather than in
// every generator that copies or drops a model.
#include "item.h"

namespace vantrelo::tokens {

GenericsInput::GenericsInput() = default;
GenericsInput::GenericsInput(const GenericsInput&) = default;
GenericsInput::GenericsInput(GenericsInput&&) noexcept = default;
GenericsInput& GenericsInput::operator=(const GenericsInput&) = default;
GenericsInput& GenericsInput::operator=(GenericsInput&&) noexcept = default;
GenericsInput::~GenericsInput() = default;

ItemInput::ItemInput() = default;
ItemInput::ItemInput(const ItemInput&) = default;
ItemInput::ItemInput(ItemInput&&) noexcept = default;
ItemInput& ItemInput::operator=(const ItemInput&) = default;
ItemInput& ItemInput::operator=(ItemInput&&) noexcept = default;
ItemInput::~ItemInput() = default;

ItemInput expect_item(const TokenBuffer& tokens, std::string_view context) {
  return expect(parse_item(tokens), context);
}

}  // namespace vantrelo::tokens
