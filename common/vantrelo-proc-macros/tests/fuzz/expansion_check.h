// What every fuzz target checks of an input: each registered macro, run on
// it through the C ABI entry, returns either an output the bridge can rebuild
// without tripping one of its "core bug" panics or a non-empty message, and
// returns the same bytes when run again. A violated property aborts with a
// description, which libFuzzer reports as a crash and saves the input of.
#pragma once

#include <span>
#include <string_view>

#include "abi.h"

namespace vantrelo::fuzz {

// Runs every macro of the registry on the records, twice each.
void check_every_macro(std::span<const vt_record> records,
                       std::string_view text);

}  // namespace vantrelo::fuzz
