#include "token_stream.h"

#include "errors.h"
#include "unicode_xid.h"

namespace vantrelo::tokens {

namespace {

// Raw identifiers cannot spell these; the compiler rejects `r#self`.
bool is_unrawable(std::string_view text) {
  return text == "_" || text == "self" || text == "Self" || text == "super" ||
         text == "crate";
}

}  // namespace

bool is_valid_ident_text(std::string_view text) {
  if (text.starts_with("r#")) {
    const std::string_view rest = text.substr(2);
    return is_identifier_text(rest) && !is_unrawable(rest);
  }
  return is_identifier_text(text);
}

TokenStream::TokenStream() = default;
TokenStream::TokenStream(const TokenStream&) = default;
TokenStream::TokenStream(TokenStream&&) noexcept = default;
TokenStream& TokenStream::operator=(const TokenStream&) = default;
TokenStream& TokenStream::operator=(TokenStream&&) noexcept = default;
TokenStream::~TokenStream() = default;

void TokenStream::push(std::uint8_t kind, std::uint8_t flag,
                       std::uint32_t value, std::string_view text) {
  records_.push_back(vt_record{kind, flag, 0, value,
                               static_cast<std::uint32_t>(text_.size()),
                               static_cast<std::uint32_t>(text.size())});
  text_ += text;
}

void TokenStream::ident(std::string_view text) {
  if (!is_valid_ident_text(text)) {
    fail(format_message("`{}` is not a valid identifier", {text}));
  }
  const bool raw = text.starts_with("r#");
  push(VT_OUT_IDENT, raw ? 1 : 0, 0, raw ? text.substr(2) : text);
}

void TokenStream::punct(char c, bool joint) {
  push(VT_OUT_PUNCT, joint ? 1 : 0, static_cast<unsigned char>(c), {});
}

void TokenStream::op(std::string_view chars) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    punct(chars[i], i + 1 < chars.size());
  }
}

void TokenStream::lifetime(std::string_view text) {
  punct('\'', true);
  ident(text.starts_with('\'') ? text.substr(1) : text);
}

void TokenStream::open(Delimiter delimiter) {
  push(VT_OUT_GROUP_OPEN, static_cast<std::uint8_t>(delimiter), 0, {});
}

void TokenStream::close(Delimiter delimiter) {
  push(VT_OUT_GROUP_CLOSE, static_cast<std::uint8_t>(delimiter), 0, {});
}

void TokenStream::group(Delimiter delimiter, const TokenStream& inner) {
  open(delimiter);
  append(inner);
  close(delimiter);
}

void TokenStream::string_literal(std::string_view value) {
  push(VT_OUT_LITERAL, VT_LIT_STRING, 0, value);
}

void TokenStream::integer_literal(std::uint64_t value, IntegerSuffix suffix) {
  push(VT_OUT_LITERAL,
       suffix == IntegerSuffix::Usize ? VT_LIT_INTEGER_USIZE : VT_LIT_INTEGER,
       0, std::to_string(value));
}

void TokenStream::source_literal(std::string_view source) {
  push(VT_OUT_LITERAL, VT_LIT_SOURCE, 0, source);
}

void TokenStream::copy(TokenIndex tree) { push(VT_OUT_COPY, 0, tree, {}); }

void TokenStream::copy(const TokenBuffer& buffer, TokenRange range) {
  for (TokenIndex i = range.begin; i < range.end; i = buffer.next_tree(i)) {
    copy(i);
  }
}

void TokenStream::append(const TokenStream& other) {
  append(other, 0, static_cast<std::uint32_t>(other.records_.size()));
}

void TokenStream::append(const TokenStream& other, std::uint32_t begin,
                         std::uint32_t end) {
  for (std::uint32_t i = begin; i < end; ++i) {
    vt_record record = other.records_[i];
    const std::string_view text =
        std::string_view(other.text_)
            .substr(record.text_start, record.text_len);
    record.text_start = static_cast<std::uint32_t>(text_.size());
    text_ += text;
    records_.push_back(record);
  }
}

}  // namespace vantrelo::tokens
