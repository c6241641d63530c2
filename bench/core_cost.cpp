// core_cost MACRO SOURCE N: lexes SOURCE (an item as rustc hands it to the
// macro) once and runs the core's MACRO on it N times, so that callgrind's
// count at two values of N gives the core's own cost per use. Exits 1 when
// the source does not lex or the macro fails on it.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "abi.h"
#include "support/lexer.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: core_cost MACRO SOURCE N\n");
    return 2;
  }
  const std::string_view name = argv[1];
  const auto lexed =
      vantrelo::support::lex(argv[2], vantrelo::support::Spacing::Compiler);
  if (!lexed.ok()) {
    std::fprintf(stderr, "core_cost: the source does not lex\n");
    return 1;
  }
  const vantrelo::support::LexedSource& item = lexed.value();
  for (long i = std::atol(argv[3]); i > 0; --i) {
    vt_expansion out;
    vt_expand(name.data(), name.size(), item.records.data(),
              item.records.size(), item.text.data(), item.text.size(), &out);
    const bool ok = out.status == VT_STATUS_OK;
    if (!ok) {
      std::fprintf(stderr, "core_cost: %.*s\n", static_cast<int>(out.text_len),
                   out.text);
    }
    vt_expansion_free(&out);
    if (!ok) {
      return 1;
    }
  }
  return 0;
}
