// Not built yet: each generator fails until it lands.
#include "generators.h"
#include "tokens/errors.h"

namespace vantrelo::partialclone {

tokens::TokenStream partial_clone(const tokens::TokenBuffer&) {
  tokens::fail("PartialClone is not built yet");
}

}  // namespace vantrelo::partialclone
