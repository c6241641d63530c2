// Arbitrary bridge records (record_codec.h) -> every registered macro:
// token trees no source text produces, and records that fail validation.
#include <cstddef>
#include <cstdint>

#include "expansion_check.h"
#include "record_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantrelo;
  const fuzz::DecodedRecords input = fuzz::decode_records({data, size});
  fuzz::check_every_macro(input.records, input.text);
  return 0;
}
