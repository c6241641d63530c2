#include "tokens/token_stream.h"

#include "base/unicode_xid.h"
#include "tokens/errors.h"

namespace vantrelo::tokens {

namespace {

// Raw identifiers cannot spell these; the compiler rejects `r#self`.
bool is_unrawable(base::TextView text) {
  return text == "_" || text == "self" || text == "Self" || text == "super" ||
         text == "crate";
}

}  // namespace

bool is_valid_ident_text(base::TextView text) {
  if (text.starts_with("r#")) {
    const base::TextView rest = text.substr(2);
    return base::is_identifier_text(rest) && !is_unrawable(rest);
  }
  return base::is_identifier_text(text);
}

TokenStream& TokenStream::operator=(TokenStream&& other) noexcept = default;

TokenStream::~TokenStream() = default;

void TokenStream::push(std::uint8_t kind, std::uint8_t flag,
                       std::uint32_t value, base::TextView text) {
  records_.push_back(vt_record{kind, flag, 0, value,
                               static_cast<std::uint32_t>(text_.size()),
                               static_cast<std::uint32_t>(text.size())});
  text_.append(text);
}

void TokenStream::reserve_more(std::size_t records, std::size_t text) {
  records_.reserve_more(records);
  text_.reserve_more(text);
}

void TokenStream::ident(base::TextView text) {
  if (!is_valid_ident_text(text)) {
    fail(format_message("`{}` is not a valid identifier", {text}));
  }
  const bool raw = text.starts_with("r#");
  push(VT_OUT_IDENT, raw ? 1 : 0, 0, raw ? text.substr(2) : text);
}

void TokenStream::punct(char c, bool joint) {
  push(VT_OUT_PUNCT, joint ? 1 : 0, static_cast<unsigned char>(c), {});
}

void TokenStream::op(base::TextView chars) {
  for (std::size_t i = 0; i < chars.size(); ++i) {
    punct(chars[i], i + 1 < chars.size());
  }
}

void TokenStream::lifetime(base::TextView text) {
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

void TokenStream::string_literal(base::TextView value) {
  push(VT_OUT_LITERAL, VT_LIT_STRING, 0, value);
}

void TokenStream::integer_literal(std::uint64_t value, IntegerSuffix suffix) {
  push(VT_OUT_LITERAL,
       suffix == IntegerSuffix::Usize ? VT_LIT_INTEGER_USIZE : VT_LIT_INTEGER,
       0, base::decimal(value));
}

void TokenStream::source_literal(base::TextView source) {
  push(VT_OUT_LITERAL, VT_LIT_SOURCE, 0, source);
}

void TokenStream::source(base::TextView text) {
  push(VT_OUT_SOURCE, 0, 0, text);
}

void TokenStream::copy(TokenIndex tree) { push(VT_OUT_COPY, 0, tree, {}); }

void TokenStream::copy(const TokenBuffer& buffer, TokenRange range) {
  // next_tree steps over a whole group, so a group becomes one copy record and its contents get
  // none.
  for (TokenIndex i = range.begin; i < range.end; i = buffer.next_tree(i)) {
    copy(i);
  }
}

void TokenStream::mark_last_copies(std::size_t input_size) {
  // Whether each input tree was met, walking from the end.
  base::Array<TokenIndex> seen;
  seen.append_zeros(input_size);
  for (std::size_t i = records_.size(); i-- > 0;) {
    vt_record& r = records_[i];
    if (r.kind == VT_OUT_COPY && r.value < input_size && seen[r.value] == 0) {
      seen[r.value] = 1;
      r.flag = 1;
    }
  }
}

void TokenStream::append(const TokenStream& other) {
  append(other, 0, static_cast<std::uint32_t>(other.records_.size()));
}

void TokenStream::append(const TokenStream& other, std::uint32_t begin,
                         std::uint32_t end) {
  if (begin >= end) {
    return;
  }
  // Records are pushed with their texts in order, so the texts of a run of
  // records are one slice of the other stream's text: copied at once, and
  // each record's start moved by the same distance. The containers grow
  // geometrically; reserving the exact size here would copy the whole
  // stream on every append.
  const std::uint32_t text_begin = other.records_[begin].text_start;
  const std::uint32_t text_end =
      other.records_[end - 1].text_start + other.records_[end - 1].text_len;
  const auto shift = static_cast<std::uint32_t>(text_.size());
  text_.append(other.text().substr(text_begin, text_end - text_begin));
  const std::size_t first = records_.size();
  records_.append(other.records_.data() + begin, end - begin);
  for (std::size_t i = first; i < records_.size(); ++i) {
    // With text_begin 10 and shift 4, a start of 13 becomes 7. The subtraction cannot wrap, as no
    // start in the run is below the first one.
    records_[i].text_start = records_[i].text_start - text_begin + shift;
  }
}

}  // namespace vantrelo::tokens
