// vantrelo-expand [--attr ARGS] MACRO FILE: expands MACRO (its source name,
// such as EnumDisplay) on the item in FILE and prints the output as source
// text, or the failure message with exit status 1. For looking at expansions
// and for profiling the core without rustc.
//
// --attr gives an attribute macro the tokens inside its own parentheses, as
// in `#[deserialize_default_on_error(ARGS)]`. They must lex, as rustc would
// insist, and are then dropped, as the macro's entry drops them.
#include <cstdio>
#include <string>
#include <string_view>

#include "registry.h"
#include "support/files.h"
#include "support/lexer.h"
#include "support/print.h"
#include "tokens/errors.h"

using vantrelo::tokens::TokenBuffer;

int main(int argc, char** argv) {
  const char* attribute_arguments = nullptr;
  if (argc == 5 && std::string_view(argv[1]) == "--attr") {
    attribute_arguments = argv[2];
    argv += 2;
    argc -= 2;
  }
  if (argc != 3) {
    std::fprintf(stderr, "usage: vantrelo-expand [--attr ARGS] MACRO FILE\n");
    return 2;
  }
  const vantrelo::RegistryEntry* entry = vantrelo::find_macro(argv[1]);
  if (entry == nullptr) {
    std::fprintf(stderr, "unknown macro: %s\n", argv[1]);
    return 2;
  }
  if (attribute_arguments != nullptr) {
    if (entry->kind != vantrelo::MacroKind::Attribute) {
      std::fprintf(stderr, "--attr is for attribute macros; %s is a derive\n",
                   argv[1]);
      return 2;
    }
    const auto arguments = vantrelo::tokens::lex(
        attribute_arguments, vantrelo::tokens::Spacing::Compiler);
    if (!arguments.ok()) {
      const std::string message(arguments.error().debug_form().view());
      std::fprintf(stderr, "--attr: %s\n", message.c_str());
      return 2;
    }
  }
  std::string source;
  if (!vantrelo::support::read_file(argv[2], source)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  auto lexed =
      vantrelo::tokens::lex(source, vantrelo::tokens::Spacing::Compiler);
  if (!lexed.ok()) {
    const std::string message(lexed.error().debug_form().view());
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
  }
  const TokenBuffer input = lexed.value().buffer();
  try {
    const std::string text = vantrelo::support::print_output(
        entry->generator(input), input, vantrelo::support::Copies::Inline);
    std::printf("%s\n", text.c_str());
  } catch (const vantrelo::tokens::ExpansionFailure& failure) {
    const std::string message(failure.message.view());
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  return 0;
}
