// VANTRELO_CHECK(condition): a check of an access the containers cannot
// make safe by themselves (an index within size, a value that is there), as
// LLVM's ADT asserts. The tests' builds (CMakeLists.txt) define
// VANTRELO_CHECKED_ACCESS, and a failed check stops the program there, so
// that the sanitizers' runs and the fuzzers also see a read past `size`
// within `capacity`; the crate's build never does, and the check is then
// nothing, its condition not even evaluated.
#pragma once

#include "base/compiler.h"

#if defined(VANTRELO_CHECKED_ACCESS)
#define VANTRELO_CHECK(condition) \
  ((condition) ? static_cast<void>(0) : ::vantrelo::base::stop_program())
#else
#define VANTRELO_CHECK(condition) static_cast<void>(0)
#endif
