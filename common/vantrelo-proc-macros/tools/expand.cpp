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
#include "tokens/errors.h"
#include "tokens/lexer.h"

namespace {

using vantrelo::tokens::TokenBuffer;
using vantrelo::tokens::TokenIndex;

void print_input_tree(const TokenBuffer& input, TokenIndex tree,
                      std::string& out) {
  const TokenIndex end = input.next_tree(tree);
  for (TokenIndex i = tree; i < end; ++i) {
    switch (input.kind(i)) {
      case vantrelo::tokens::TokenKind::Punct:
        out += input.punct(i);
        if (!input.joint(i)) {
          out += ' ';
        }
        continue;
      case vantrelo::tokens::TokenKind::GroupOpen:
        out += "({[ "[static_cast<int>(input.delimiter(i))];
        break;
      case vantrelo::tokens::TokenKind::GroupClose:
        out += ")}] "[static_cast<int>(input.delimiter(i))];
        break;
      default:
        out += input.text(i);
    }
    out += ' ';
  }
}

std::string print(const vantrelo::tokens::TokenStream& output,
                  const TokenBuffer& input) {
  std::string out;
  for (const vt_record& r : output.records()) {
    const std::string_view text =
        output.text().substr(r.text_start, r.text_len);
    switch (r.kind) {
      case VT_OUT_IDENT:
        out += r.flag != 0 ? "r#" : "";
        out += text;
        out += ' ';
        break;
      case VT_OUT_PUNCT:
        out += static_cast<char>(r.value);
        if (r.flag == 0) {
          out += ' ';
        }
        break;
      case VT_OUT_LITERAL:
        if (r.flag == VT_LIT_STRING) {
          out += vantrelo::tokens::debug_string(text);
        } else {
          out += text;
          out += r.flag == VT_LIT_INTEGER_USIZE ? "usize" : "";
        }
        out += ' ';
        break;
      case VT_OUT_GROUP_OPEN:
        out += "({[ "[r.flag];
        out += ' ';
        break;
      case VT_OUT_GROUP_CLOSE:
        out += ")}] "[r.flag];
        out += ' ';
        break;
      case VT_OUT_COPY:
        print_input_tree(input, r.value, out);
        break;
    }
  }
  return out;
}

bool read_file(const char* path, std::string& out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  char chunk[4096];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    out.append(chunk, n);
  }
  std::fclose(file);
  return true;
}

}  // namespace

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
  if (!read_file(argv[2], source)) {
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
    const std::string text = print(entry->generator(input), input);
    std::printf("%s\n", text.c_str());
  } catch (const vantrelo::tokens::ExpansionFailure& failure) {
    const std::string message(failure.message.view());
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
  }
  return 0;
}
