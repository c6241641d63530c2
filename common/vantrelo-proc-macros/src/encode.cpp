// Not built yet: each generator fails until it lands.
#include "generators.h"
#include "tokens/errors.h"

namespace vantrelo::encode {

tokens::TokenStream fake_encode(const tokens::TokenBuffer&) {
  tokens::fail("FakeEncode is not built yet");
}

tokens::TokenStream fake_decode(const tokens::TokenBuffer&) {
  tokens::fail("FakeDecode is not built yet");
}

}  // namespace vantrelo::encode
