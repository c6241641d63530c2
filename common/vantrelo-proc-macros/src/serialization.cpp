// Not built yet: each generator fails until it lands.
#include "generators.h"
#include "tokens/errors.h"

namespace vantrelo::serialization {

tokens::TokenStream deserialize_default_on_error(const tokens::TokenBuffer&) {
  tokens::fail("deserialize_default_on_error is not built yet");
}

}  // namespace vantrelo::serialization
