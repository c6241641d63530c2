// Reading the values of literals given in source form.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"

namespace vantrelo::support {

// The value of a plain or raw string literal (`"a\n"`, `r#"a"#`), escapes
// decoded; nothing for any other literal, byte and C strings included, or
// for a string literal with a suffix.
base::Optional<base::Text> string_literal_value(base::TextView source);

// The value of an unsuffixed decimal integer literal such as `42` or `1_000`;
// nothing for anything else.
base::Optional<std::uint64_t> unsuffixed_integer_value(base::TextView source);

}  // namespace vantrelo::support
