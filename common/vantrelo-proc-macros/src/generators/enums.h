// The enum derives' variant attribute test, exposed for its tests; the
// derives themselves are declared in generators.h.
#pragma once

#include "base/array.h"
#include "item/item.h"

namespace vantrelo::enums {

// True when CustomValueEnum leaves the item's variant out: one of the
// variant's `value_enum` attributes, read in written order, lists `skip`.
// The first attribute that skips ends the reading, so later ones are never
// checked; an attribute read before it that does not parse, or names another
// word, ends the expansion with "Failed to parse value_enum attribute:
// Error(...)".
bool value_enum_should_skip(const item::ItemInput& item,
                            const item::VariantInput& variant);

}  // namespace vantrelo::enums
