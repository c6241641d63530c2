#include "source.h"

#include "support/lexer.h"
#include "tokens/errors.h"

namespace vantrelo::expand {

using tokens::Delimiter;
using tokens::TokenBuffer;
using tokens::TokenIndex;
using tokens::TokenKind;

// The range must hold whole trees: cutting a group would leave an open whose index points outside
// what was added. No text is copied; text_start goes over unchanged.
void Handed::add(TokenIndex begin, TokenIndex end) {
  const auto base = static_cast<TokenIndex>(records_.size());
  for (TokenIndex i = begin; i < end; ++i) {
    vt_record record = source_->records[i];
    if (record.kind == VT_IN_GROUP_OPEN) {
      // Moves the close index along with the record: with begin 10 and base 3, an open at 12 that
      // closes at 15 lands at 5 and gets 15 - 10 + 3 = 8.
      record.value = record.value - begin + base;
    }
    records_.push_back(record);
    // Kept parallel to records_, one offset per record.
    offsets_.push_back(source_->offsets[i]);
  }
}

namespace {

Piece piece_at(const TokenBuffer& buffer, TokenIndex i, std::uint32_t offset) {
  Piece piece{buffer.kind(i), {}, 0, false, Delimiter::None, offset};
  switch (piece.kind) {
    case TokenKind::Ident:
    case TokenKind::Literal:
      // An owned copy, because the text lexed in flatten_source is gone once that function
      // returns.
      piece.text = std::string(buffer.text(i));
      break;
    case TokenKind::Punct:
      piece.punct = buffer.punct(i);
      piece.joint = buffer.joint(i);
      break;
    case TokenKind::GroupOpen:
    case TokenKind::GroupClose:
      piece.delimiter = buffer.delimiter(i);
      break;
  }
  return piece;
}

void flatten_copy(std::vector<Piece>& out, const Handed& input,
                  TokenIndex tree) {
  const TokenBuffer buffer = input.buffer();
  // One past the tree: the next index for a single token, the one after the close for a group.
  const TokenIndex end = buffer.next_tree(tree);
  for (TokenIndex i = tree; i < end; ++i) {
    out.push_back(piece_at(buffer, i, input.offset(i)));
  }
}

// A run of template text the core hands over as source: lexed as the
// compiler lexes it, every token at the call site.
void flatten_source(std::vector<Piece>& out, base::TextView text,
                    std::uint32_t call_site) {
  const auto lexed = support::lex(text, support::Spacing::Compiler);
  if (!lexed.ok()) {
    // The core writes only text that lexes; the fuzz checks hold it to that.
    return;
  }
  const TokenBuffer buffer = lexed.value().buffer();
  for (TokenIndex i = 0; i < buffer.size(); ++i) {
    out.push_back(piece_at(buffer, i, call_site));
  }
}

}  // namespace

std::vector<Piece> flatten(base::View<vt_record> output,
                           base::TextView output_text, const Handed& input,
                           std::uint32_t call_site) {
  std::vector<Piece> out;
  out.reserve(output.size());
  for (const vt_record& r : output) {
    const base::TextView text = output_text.substr(r.text_start, r.text_len);
    Piece piece{TokenKind::Ident, {}, 0, false, Delimiter::None, call_site};
    switch (r.kind) {
      case VT_OUT_IDENT:
        piece.text = r.flag != 0 ? "r#" + std::string(text) : std::string(text);
        break;
      case VT_OUT_PUNCT:
        piece.kind = TokenKind::Punct;
        piece.punct = static_cast<char>(r.value);
        piece.joint = r.flag != 0;
        break;
      case VT_OUT_LITERAL:
        piece.kind = TokenKind::Literal;
        switch (r.flag) {
          case VT_LIT_STRING:
            piece.text = std::string(tokens::debug_string(text).view());
            break;
          case VT_LIT_INTEGER_USIZE:
            piece.text = std::string(text) + "usize";
            break;
          default:
            piece.text = std::string(text);
        }
        break;
      case VT_OUT_GROUP_OPEN:
        piece.kind = TokenKind::GroupOpen;
        piece.delimiter = static_cast<Delimiter>(r.flag);
        break;
      case VT_OUT_GROUP_CLOSE:
        piece.kind = TokenKind::GroupClose;
        piece.delimiter = static_cast<Delimiter>(r.flag);
        break;
      case VT_OUT_COPY:
        flatten_copy(out, input, r.value);
        continue;
      case VT_OUT_SOURCE:
        flatten_source(out, text, call_site);
        continue;
    }
    out.push_back(std::move(piece));
  }
  return out;
}

Source materialize(const std::vector<Piece>& pieces) {
  Source source;
  std::vector<std::size_t> open;
  for (const Piece& piece : pieces) {
    vt_record record{static_cast<std::uint8_t>(piece.kind), 0, 0, 0, 0, 0};
    switch (piece.kind) {
      case TokenKind::Ident:
      case TokenKind::Literal:
        record.text_start = static_cast<std::uint32_t>(source.text.size());
        record.text_len = static_cast<std::uint32_t>(piece.text.size());
        record.flag = piece.kind == TokenKind::Ident &&
                      base::TextView(piece.text).starts_with("r#");
        source.text += base::TextView(piece.text);
        break;
      case TokenKind::Punct:
        record.value = static_cast<unsigned char>(piece.punct);
        record.flag = piece.joint;
        break;
      case TokenKind::GroupOpen:
        record.flag = static_cast<std::uint8_t>(piece.delimiter);
        open.push_back(source.records.size());
        break;
      case TokenKind::GroupClose:
        record.flag = static_cast<std::uint8_t>(piece.delimiter);
        // The core closes every group it opens.
        if (!open.empty()) {
          source.records[open.back()].value =
              static_cast<std::uint32_t>(source.records.size());
          open.pop_back();
        }
        break;
    }
    source.records.push_back(record);
    source.offsets.push_back(piece.offset);
  }
  return source;
}

}  // namespace vantrelo::expand
