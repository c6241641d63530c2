// Source text -> the lexer -> every registered macro. The lexer is checked on
// the way: whatever it accepts must be records the core validates, with one
// source offset each.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expansion_check.h"
#include "support/lexer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace vantrelo;
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  const auto lexed = support::lex(source, support::Spacing::Compiler);
  if (!lexed.ok()) {
    if (lexed.error().message_count() == 0 ||
        lexed.error().message(0).empty()) {
      std::fprintf(stderr, "\nlexer: a failure without a message\n");
      std::abort();
    }
    return 0;
  }
  const support::LexedSource& tokens = lexed.value();
  if (const auto problem = tokens.buffer().validate(); !problem.empty()) {
    const std::string text(problem.view());
    std::fprintf(stderr, "\nlexer: records that fail validation: %s\n",
                 text.c_str());
    std::abort();
  }
  if (tokens.offsets.size() != tokens.records.size()) {
    std::fprintf(stderr, "\nlexer: offsets and records differ in number\n");
    std::abort();
  }
  fuzz::check_every_macro(tokens.records, tokens.text);
  return 0;
}
