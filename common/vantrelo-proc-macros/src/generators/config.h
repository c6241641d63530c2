// ConfigDisplay's field options, exposed for its tests; the derive itself is
// declared in generators.h.
#pragma once

#include "item/attributes.h"
#include "item/item.h"
#include "tokens/errors.h"

namespace vantrelo::config {

// One word of `#[cfg_display(...)]`.
enum class CfgDisplayAttr { DebugFmt, IndentNested, Skip, Path };

// The words a field's attribute names: bit CfgDisplayAttr::X for X.
using CfgDisplayAttrs = item::WordSet;

// The options of the item's field's first `cfg_display` attribute (none when
// it has no such attribute), or the reader's error.
tokens::Expected<CfgDisplayAttrs> parse_cfg_display_attrs(
    const item::ItemInput& item, const item::FieldInput& field);

}  // namespace vantrelo::config
