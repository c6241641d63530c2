// Every generator of the library: the item's tokens in, the output out, or
// an ExpansionFailure thrown with the exact message.
#pragma once

#include "tokens/token_buffer.h"
#include "tokens/token_stream.h"

namespace vantrelo {

namespace enums {
tokens::TokenStream enum_display(const tokens::TokenBuffer& input);
}  // namespace enums

namespace config {
tokens::TokenStream config_display(const tokens::TokenBuffer& input);
}  // namespace config

}  // namespace vantrelo
