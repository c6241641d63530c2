#include "support/print.h"

#include "support/lexer.h"
#include "support/literals.h"
#include "tokens/errors.h"

namespace vantrelo::support {

using tokens::Delimiter;
using tokens::TokenBuffer;
using tokens::TokenIndex;
using tokens::TokenKind;

// Delimiter::None leaves the switch and shares the final return with any value outside the enum,
// which can arrive here because print_output casts a record's flag.
std::string_view open_text(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return "(";
    case Delimiter::Brace:
      return "{";
    case Delimiter::Bracket:
      return "[";
    case Delimiter::None:
      break;
  }
  return "⁅";
}

std::string_view close_text(Delimiter delimiter) {
  switch (delimiter) {
    case Delimiter::Parenthesis:
      return ")";
    case Delimiter::Brace:
      return "}";
    case Delimiter::Bracket:
      return "]";
    case Delimiter::None:
      break;
  }
  return "⁆";
}

namespace {

void print_copied_tree(std::string& out, const TokenBuffer& input,
                       TokenIndex tree, Copies copies) {
  // The range ends just past the tree, so it covers a single token or a group up to its close.
  // Nested groups lie inside the same range and need no recursion.
  const TokenIndex end = input.next_tree(tree);
  for (TokenIndex i = tree; i < end; ++i) {
    std::string_view text;
    // Declared outside the switch because `text` may view its character, which must still exist
    // when it is appended below.
    std::string punct;
    switch (input.kind(i)) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        text = input.text(i);
        break;
      case TokenKind::Punct:
        punct = std::string(1, input.punct(i));
        text = punct;
        break;
      case TokenKind::GroupOpen:
        if (copies == Copies::Inline && input.delimiter(i) == Delimiter::None) {
          // Skips the append and its space too, so an invisible group leaves no trace in the
          // inline form.
          continue;
        }
        text = open_text(input.delimiter(i));
        break;
      case TokenKind::GroupClose:
        if (copies == Copies::Inline && input.delimiter(i) == Delimiter::None) {
          continue;
        }
        text = close_text(input.delimiter(i));
        break;
    }
    if (copies == Copies::Marked) {
      out += "«";
      out += text;
      out += "» ";
    } else {
      out += text;
      // Jointness is asked only of puncts; every other token gets its space.
      if (!input.is_punct(i) || !input.joint(i)) {
        out += ' ';
      }
    }
  }
}

// A source record's tokens, lexed as the compiler lexes it, printed as made
// tokens are: a source record and the made tokens it stands for print
// alike.
void print_source(std::string& out, std::string_view source) {
  const auto lexed = support::lex(source, support::Spacing::Compiler);
  if (!lexed.ok()) {
    out += "<bad source> ";
    return;
  }
  const TokenBuffer buffer = lexed.value().buffer();
  for (TokenIndex i = 0; i < buffer.size(); ++i) {
    switch (buffer.kind(i)) {
      case TokenKind::Ident:
        out += buffer.text(i);
        break;
      case TokenKind::Punct:
        out += buffer.punct(i);
        if (buffer.joint(i)) {
          continue;
        }
        break;
      case TokenKind::Literal:
        if (const auto value = support::string_literal_value(buffer.text(i))) {
          out += tokens::debug_string(*value);
        } else {
          out += buffer.text(i);
        }
        break;
      case TokenKind::GroupOpen:
        out += open_text(buffer.delimiter(i));
        break;
      case TokenKind::GroupClose:
        out += close_text(buffer.delimiter(i));
        break;
    }
    out += ' ';
  }
}

}  // namespace

std::string print_output(const tokens::TokenStream& output,
                         const TokenBuffer& input, Copies copies) {
  std::string out;
  const std::string_view text = output.text();
  for (const vt_record& r : output.records()) {
    // Taken before the kind is looked at, and substr throws when the start lies past the end of
    // the text. Even a record that uses no text therefore needs a start within range.
    const std::string_view t = text.substr(r.text_start, r.text_len);
    switch (r.kind) {
      case VT_OUT_IDENT:
        // A nonzero flag marks a raw identifier, whose text is held without the `r#`.
        if (r.flag != 0) {
          out += "r#";
        }
        out += t;
        out += ' ';
        break;
      case VT_OUT_PUNCT:
        out += static_cast<char>(r.value);
        if (r.flag == 0) {
          out += ' ';
        }
        break;
      case VT_OUT_LITERAL:
        switch (r.flag) {
          case VT_LIT_STRING:
            out += tokens::debug_string(t);
            break;
          case VT_LIT_INTEGER_USIZE:
            out += t;
            out += "usize";
            break;
          default:
            out += t;
        }
        out += ' ';
        break;
      case VT_OUT_GROUP_OPEN:
        out += open_text(static_cast<Delimiter>(r.flag));
        out += ' ';
        break;
      case VT_OUT_GROUP_CLOSE:
        out += close_text(static_cast<Delimiter>(r.flag));
        out += ' ';
        break;
      case VT_OUT_COPY:
        // A copy must name the start of a tree, which a closing record is not. The bound is tested
        // first because the kind can only be read at a valid index.
        if (r.value >= input.size() ||
            input.kind(r.value) == TokenKind::GroupClose) {
          out += "<bad copy> ";
          break;
        }
        print_copied_tree(out, input, r.value, copies);
        break;
      case VT_OUT_SOURCE:
        print_source(out, t);
        break;
      default:
        out += "<bad record> ";
    }
  }
  if (!out.empty() && out.back() == ' ') {
    out.pop_back();
  }
  return out;
}

}  // namespace vantrelo::support
