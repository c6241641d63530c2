// Reading the values of literals given in source form.
#pragma once

#include <cstdint>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"

namespace vantrelo::tokens {

// The value of a plain or raw string literal (`"a\n"`, `r#"a"#`), escapes
// decoded; nothing for any other literal, byte and C strings included, or
// for a string literal with a suffix.
Optional<Text> string_literal_value(TextView source);

// The value of an unsuffixed decimal integer literal such as `42` or `1_000`;
// nothing for anything else.
Optional<std::uint64_t> unsuffixed_integer_value(TextView source);

}  // namespace vantrelo::tokens
