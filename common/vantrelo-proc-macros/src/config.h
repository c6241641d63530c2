// ConfigDisplay's field options, exposed for its tests; the derive itself is
// declared in generators.h.
#pragma once

#include <vector>

#include "tokens/errors.h"
#include "tokens/item.h"

namespace vantrelo::config {

// One word of `#[cfg_display(...)]`, in the order the words are written.
enum class CfgDisplayAttr { DebugFmt, IndentNested, Skip, Path };

// The options of the field's first `cfg_display` attribute (none when it has
// no such attribute), or the reader's error.
tokens::Expected<std::vector<CfgDisplayAttr>> parse_cfg_display_attrs(
    const tokens::TokenBuffer& input, const tokens::FieldInput& field);

}  // namespace vantrelo::config
