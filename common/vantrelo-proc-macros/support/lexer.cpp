// The lexer follows rustc's own (rustc_lexer plus the checks rustc_parse
// makes while cooking tokens), so a source lexes here exactly when rustc
// would accept it as token trees, and into the trees a proc macro would see.
// It works on one flat pass with an explicit stack of open groups: nothing
// recurses, so no input can exhaust the stack.
#include "support/lexer.h"

#include <cstddef>
#include <cstdint>

#include "base/text_view.h"
#include "base/unicode_xid.h"
#include "base/utf8.h"

namespace vantrelo::support {

namespace {

// Stands for "no record" in `pending_`; the 32-bit limits on the source keep real record indexes
// apart from it.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);
// Past the end of the source; not a character, so no class test matches it.
constexpr char32_t kEof = 0x110000;
constexpr std::size_t kMaxRawHashes = 255;

struct LexFailure {
  base::Text message;
};

bool is_whitespace(char32_t c) {
  // Pattern_White_Space, as rustc skips it.
  return (c >= 0x09 && c <= 0x0D) || c == ' ' || c == 0x85 || c == 0x200E ||
         c == 0x200F || c == 0x2028 || c == 0x2029;
}

bool is_id_start(char32_t c) { return c == '_' || base::is_xid_start(c); }
bool is_id_continue(char32_t c) { return base::is_xid_continue(c); }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_punct_char(char32_t c) {
  constexpr base::TextView kPuncts = "=<>!~+-*/%^&|@.,;:#$?";
  return c < 0x80 && kPuncts.find(static_cast<char>(c)) != kPuncts.npos;
}

// The operators that the template spacing keeps together.
bool is_template_pair(std::uint32_t first, char32_t second) {
  // Pairs not listed, such as `&&` or `==`, stay two separate puncts in template spacing.
  return (first == ':' && second == ':') || (first == '-' && second == '>') ||
         (first == '=' && second == '>') || (first == '>' && second == '>') ||
         (first == '|' && second == '|');
}

// How a character shows in a message: itself when it is visible ASCII.
base::Text describe_char(char32_t c) {
  base::Text out;
  if (c > 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else {
    base::append_unicode_escape(out, c);
  }
  return out;
}

// The source form rustc gives the string literal of a doc comment: the text
// escaped char by char as `char::escape_debug` does it (quotes of both kinds
// included), with non-ASCII text kept as written apart from C1 controls.
base::Text doc_literal(base::TextView text) {
  base::Text out("\"");
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = base::decode_utf8(text, pos);
    switch (c) {
      case '\0':
        out += "\\0";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\'':
        out += "\\'";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
          base::append_unicode_escape(out, c);
        } else {
          base::append_utf8(out, c);
        }
    }
  }
  out += '"';
  return out;
}

// What a quoted literal holds, which decides the escapes and chars allowed.
enum class Quoted { Char, Byte, Str, ByteStr, CStr };

bool is_single(Quoted kind) {
  return kind == Quoted::Char || kind == Quoted::Byte;
}
// C strings are left out on purpose: they accept non-ASCII characters and unicode escapes, which
// the byte kinds refuse.
bool is_bytes(Quoted kind) {
  return kind == Quoted::Byte || kind == Quoted::ByteStr;
}

const char* literal_name(Quoted kind) {
  switch (kind) {
    case Quoted::Char:
      return "character literal";
    case Quoted::Byte:
      return "byte literal";
    case Quoted::Str:
      return "string literal";
    case Quoted::ByteStr:
      return "byte string literal";
    case Quoted::CStr:
      return "C string literal";
  }
  return "literal";
}

class Lexer {
 public:
  Lexer(base::TextView source, Spacing spacing)
      : src_(source), spacing_(spacing) {}

  LexedSource run() {
    check_utf8();
    // Source text averages a few bytes per token, and token texts are
    // (doc comments aside) slices of it.
    const std::size_t expected_tokens = src_.size() / 4 + 16;
    out_.records.reserve_more(expected_tokens);
    out_.offsets.reserve_more(expected_tokens);
    out_.text.reserve_more(src_.size());
    // A byte order mark is not part of the text.
    if (src_.starts_with("\xEF\xBB\xBF")) {
      pos_ = 3;
    }
    while (pos_ < src_.size()) {
      lex_token();
    }
    if (!open_.empty()) {
      const std::size_t open = open_.back();
      fail(base::Text("unclosed delimiter `") +
               open_char(out_.records[open].flag) + "`",
           out_.offsets[open]);
    }
    return static_cast<LexedSource&&>(out_);
  }

 private:
  // Character access; the text is known to be valid UTF-8.
  char32_t at(std::size_t p) const {
    if (p >= src_.size()) {
      return kEof;
    }
    const auto byte = static_cast<unsigned char>(src_[p]);
    if (byte < 0x80) {
      return byte;
    }
    std::size_t q = p;
    return base::decode_utf8(src_, q);
  }
  std::size_t after(std::size_t p) const {
    if (p >= src_.size()) {
      return p;
    }
    std::size_t q = p;
    base::decode_utf8(src_, q);
    return q;
  }
  char32_t nth(std::size_t n) const {
    std::size_t p = pos_;
    for (std::size_t i = 0; i < n; ++i) {
      p = after(p);
    }
    return at(p);
  }
  char32_t first() const { return at(pos_); }
  char32_t second() const { return nth(1); }
  char32_t third() const { return nth(2); }
  void bump() { pos_ = after(pos_); }
  void eat_id_continue() {
    while (is_id_continue(first())) {
      bump();
    }
  }

  [[noreturn]] void fail(base::TextView message, std::size_t offset) const {
    fail(base::Text(message), offset);
  }
  [[noreturn]] void fail(base::Text message, std::size_t offset) const {
    std::size_t line = 1;
    std::size_t column = 1;
    std::size_t p = 0;
    while (p < offset && p < src_.size()) {
      if (src_[p] == '\n') {
        ++line;
        column = 1;
        ++p;
      } else {
        ++column;
        p = after(p);
      }
    }
    message +=
        " at line " + base::decimal(line) + ", column " + base::decimal(column);
    throw LexFailure{static_cast<base::Text&&>(message)};
  }

  void check_utf8() const {
    if (src_.size() > UINT32_MAX) {
      throw LexFailure{base::Text("source too large")};
    }
    std::size_t p = 0;
    while (p < src_.size()) {
      if (static_cast<unsigned char>(src_[p]) < 0x80) {
        ++p;
        continue;
      }
      const std::size_t start = p;
      // A real U+FFFD takes three bytes; one byte means a bad sequence.
      if (base::decode_utf8(src_, p) == 0xFFFD && p - start == 1) {
        fail("invalid UTF-8 in source", start);
      }
    }
  }

  // Records. Every record but a source punct ends the chance of the
  // previous punct being joint.
  std::size_t push(vt_record record, std::size_t offset) {
    // Records and offsets grow together, so the returned index is good for both arrays.
    out_.records.push_back(record);
    out_.offsets.push_back(static_cast<std::uint32_t>(offset));
    return out_.records.size() - 1;
  }

  vt_record with_text(std::uint8_t kind, std::uint8_t flag,
                      base::TextView text) {
    if (out_.text.size() + text.size() > UINT32_MAX) {
      throw LexFailure{base::Text("source too large")};
    }
    vt_record record{};
    record.kind = kind;
    record.flag = flag;
    record.text_start = static_cast<std::uint32_t>(out_.text.size());
    record.text_len = static_cast<std::uint32_t>(text.size());
    out_.text += text;
    return record;
  }

  void emit_text(std::uint8_t kind, std::uint8_t flag, base::TextView text,
                 std::size_t offset) {
    pending_ = kNone;
    push(with_text(kind, flag, text), offset);
  }

  void emit_plain_punct(char c, bool joint, std::size_t offset) {
    // Puncts made here carry a spacing fixed by the caller. Clearing `pending_` keeps a later
    // source punct from changing it.
    pending_ = kNone;
    vt_record record{};
    record.kind = VT_IN_PUNCT;
    record.flag = joint ? 1 : 0;
    record.value = static_cast<unsigned char>(c);
    push(record, offset);
  }

  // A punct written in the source: it may join the punct right before it.
  void emit_punct(char c, std::size_t offset) {
    bool may_pair = true;
    // Whitespace and comments do not clear `pending_`, so the end offset must match too: in `+ =`
    // the `=` starts one byte too late to join.
    if (pending_ != kNone && pending_end_ == offset) {
      vt_record& previous = out_.records[pending_];
      if (spacing_ == Spacing::Compiler) {
        // Compiler spacing joins any two adjacent puncts, whether or not they form an operator.
        previous.flag = 1;
      } else if (pending_may_pair_ &&
                 is_template_pair(previous.value,
                                  static_cast<unsigned char>(c))) {
        previous.flag = 1;
        // The second half of a pair cannot begin another. In `>>>` the first two join, the second
        // stays unjoined, and the third is free to start a new pair.
        may_pair = false;
      }
    }
    // This clears `pending_`, so the three fields are set afterwards. It may also move the
    // records, so `previous` must not be used from here on.
    emit_plain_punct(c, false, offset);
    pending_ = out_.records.size() - 1;
    pending_end_ = offset + 1;
    pending_may_pair_ = may_pair;
  }

  static char open_char(std::uint8_t delimiter) {
    switch (delimiter) {
      case VT_DELIM_PARENTHESIS:
        return '(';
      case VT_DELIM_BRACE:
        return '{';
      // The default stands for the bracket; the lexer opens groups with just these three
      // delimiters.
      default:
        return '[';
    }
  }
  static char close_char(std::uint8_t delimiter) {
    switch (delimiter) {
      case VT_DELIM_PARENTHESIS:
        return ')';
      case VT_DELIM_BRACE:
        return '}';
      default:
        return ']';
    }
  }

  void open_group(std::uint8_t delimiter, std::size_t offset) {
    pending_ = kNone;
    vt_record record{};
    record.kind = VT_IN_GROUP_OPEN;
    record.flag = delimiter;
    // The group's `value` stays zero until `close_group` fills it in. A group that is never closed
    // makes `run` fail, so no unfinished one is returned.
    open_.push_back(push(record, offset));
  }

  void close_group(std::uint8_t delimiter, std::size_t offset) {
    const char c = close_char(delimiter);
    if (open_.empty()) {
      fail(base::Text("unexpected closing delimiter `") + c + "`", offset);
    }
    const std::size_t open = open_.back();
    const std::uint8_t expected = out_.records[open].flag;
    if (expected != delimiter) {
      fail(base::Text("mismatched closing delimiter `") + c + "`, expected `" +
               close_char(expected) + "`",
           offset);
    }
    open_.pop_back();
    pending_ = kNone;
    vt_record record{};
    record.kind = VT_IN_GROUP_CLOSE;
    record.flag = delimiter;
    const std::size_t close = push(record, offset);
    out_.records[open].value = static_cast<std::uint32_t>(close);
  }

  // Lexes one token or skips one whitespace character or comment. Each path moves the cursor or
  // throws, which is what ends the loop in `run`. Tokens told apart by a prefix are tried before
  // plain identifiers and puncts.
  void lex_token() {
    const std::size_t start = pos_;
    const char32_t c = first();
    if (is_whitespace(c)) {
      bump();
      return;
    }
    switch (c) {
      case '(':
        ++pos_;
        return open_group(VT_DELIM_PARENTHESIS, start);
      case '[':
        ++pos_;
        return open_group(VT_DELIM_BRACKET, start);
      case '{':
        ++pos_;
        return open_group(VT_DELIM_BRACE, start);
      case ')':
        ++pos_;
        return close_group(VT_DELIM_PARENTHESIS, start);
      case ']':
        ++pos_;
        return close_group(VT_DELIM_BRACKET, start);
      case '}':
        ++pos_;
        return close_group(VT_DELIM_BRACE, start);
      case '/':
        if (second() == '/') {
          return line_comment(start);
        }
        if (second() == '*') {
          return block_comment(start);
        }
        // A slash that opens no comment leaves the switch and is taken as a punct below.
        break;
      case '\'':
        return lifetime_or_char(start);
      case '"':
        return quoted(start, Quoted::Str);
      case 'r':
        // This test must precede the raw string test, since both begin with `r#`: `r#a` is an
        // identifier, while `r#"` goes on to the raw string.
        if (second() == '#' && is_id_start(third())) {
          return raw_ident(start);
        }
        if (second() == '#' || second() == '"') {
          return raw_string(start, Quoted::Str);
        }
        return ident(start);
      case 'b':
        if (second() == '\'') {
          // The cursor moves to the quote but `start` stays at the prefix, so the literal's text
          // keeps its `b`.
          ++pos_;
          return single_quoted(start, Quoted::Byte);
        }
        if (second() == '"') {
          ++pos_;
          return quoted(start, Quoted::ByteStr);
        }
        if (second() == 'r' && (third() == '"' || third() == '#')) {
          ++pos_;
          return raw_string(start, Quoted::ByteStr);
        }
        return ident(start);
      case 'c':
        if (second() == '"') {
          ++pos_;
          return quoted(start, Quoted::CStr);
        }
        if (second() == 'r' && (third() == '"' || third() == '#')) {
          ++pos_;
          return raw_string(start, Quoted::CStr);
        }
        return ident(start);
      default:
        break;
    }
    if (is_punct_char(c)) {
      ++pos_;
      return emit_punct(static_cast<char>(c), start);
    }
    if (is_digit(c)) {
      return number(start);
    }
    if (is_id_start(c)) {
      return ident(start);
    }
    // What reaches this point starts no token, for example a backslash or a backquote outside a
    // literal.
    fail("unexpected character `" + describe_char(c) + "`", start);
  }

  // Comments.

  void line_comment(std::size_t start) {
    pos_ += 2;
    const bool inner = first() == '!';
    const bool outer = first() == '/' && second() != '/';
    const std::size_t content = pos_ + 1;
    const std::size_t end = src_.find('\n', pos_);
    pos_ = end == base::TextView::npos ? src_.size() : end;
    if (inner || outer) {
      base::TextView text = src_.substr(content, pos_ - content);
      // The CR of a CRLF line end is not part of the comment.
      if (text.ends_with('\r') && pos_ < src_.size()) {
        text.remove_suffix(1);
      }
      emit_doc(inner, text, start);
    }
  }

  void block_comment(std::size_t start) {
    pos_ += 2;
    const bool inner = first() == '!';
    const bool outer = first() == '*' && second() != '*' && second() != '/';
    const std::size_t content = pos_ + 1;
    // Comments nest; `/` and `*` are ASCII, so bytes are enough here.
    std::size_t depth = 1;
    while (pos_ < src_.size()) {
      const char c = src_[pos_++];
      if (c == '/' && pos_ < src_.size() && src_[pos_] == '*') {
        ++pos_;
        ++depth;
      } else if (c == '*' && pos_ < src_.size() && src_[pos_] == '/') {
        ++pos_;
        if (--depth == 0) {
          break;
        }
      }
    }
    if (depth != 0) {
      fail(inner || outer ? "unterminated block doc comment"
                          : "unterminated block comment",
           start);
    }
    if (inner || outer) {
      emit_doc(inner, src_.substr(content, pos_ - 2 - content), start);
    }
  }

  // `#[doc = "..."]`, or `#![doc = "..."]` for an inner comment, every
  // token placed at the comment.
  void emit_doc(bool inner, base::TextView text, std::size_t offset) {
    base::Text normalized;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r') {
        if (i + 1 < text.size() && text[i + 1] == '\n') {
          continue;
        }
        fail("bare CR not allowed in doc comment", offset);
      }
      normalized += text[i];
    }
    emit_plain_punct('#', false, offset);
    if (inner) {
      emit_plain_punct('!', false, offset);
    }
    open_group(VT_DELIM_BRACKET, offset);
    emit_text(VT_IN_IDENT, 0, "doc", offset);
    emit_plain_punct('=', false, offset);
    emit_text(VT_IN_LITERAL, 0, doc_literal(normalized), offset);
    close_group(VT_DELIM_BRACKET, offset);
  }

  // Identifiers and lifetimes.

  void ident(std::size_t start) {
    bump();
    eat_id_continue();
    const base::TextView text = src_.substr(start, pos_ - start);
    const char32_t next = first();
    // Since the 2021 edition an identifier right before these is a
    // reserved prefix, not two tokens.
    if (next == '#' || next == '"' || next == '\'') {
      fail("prefix `" + base::Text(text) + "` is unknown", start);
    }
    emit_text(VT_IN_IDENT, 0, text, start);
  }

  static bool can_be_raw(base::TextView name) {
    return name != "_" && name != "self" && name != "Self" && name != "super" &&
           name != "crate";
  }

  void raw_ident(std::size_t start) {
    pos_ += 2;
    const std::size_t name_start = pos_;
    bump();
    eat_id_continue();
    const base::TextView name = src_.substr(name_start, pos_ - name_start);
    if (!can_be_raw(name)) {
      fail("`" + base::Text(name) + "` cannot be a raw identifier", start);
    }
    emit_text(VT_IN_IDENT, 1, src_.substr(start, pos_ - start), start);
  }

  void lifetime_or_char(std::size_t start) {
    const char32_t c1 = second();
    const char32_t c2 = third();
    if (c1 == '\\' || c2 == '\'' || !(is_id_start(c1) || is_digit(c1))) {
      return single_quoted(start, Quoted::Char);
    }
    ++pos_;
    const std::size_t name_start = pos_;
    if (c1 == 'r' && c2 == '#' && is_id_start(third())) {
      pos_ += 2;
      const std::size_t bare_start = pos_;
      bump();
      eat_id_continue();
      const base::TextView bare = src_.substr(bare_start, pos_ - bare_start);
      if (!can_be_raw(bare)) {
        fail("`" + base::Text(bare) + "` cannot be a raw lifetime", start);
      }
      emit_plain_punct('\'', true, start);
      emit_text(VT_IN_IDENT, 1, src_.substr(name_start, pos_ - name_start),
                name_start);
      return;
    }
    bump();
    eat_id_continue();
    const base::TextView name = src_.substr(name_start, pos_ - name_start);
    if (first() == '\'') {
      fail("character literal may only contain one codepoint", start);
    }
    if (is_digit(c1)) {
      fail("lifetimes cannot start with a number", start);
    }
    if (first() == '#') {
      fail("prefix `'" + base::Text(name) + "` is unknown", start);
    }
    emit_plain_punct('\'', true, start);
    emit_text(VT_IN_IDENT, 0, name, name_start);
  }

  // Literals.

  void suffix_and_emit(std::size_t start) {
    const std::size_t suffix = pos_;
    // A suffix stays part of the literal's text, so `1u8` is one record. Any identifier is
    // accepted here, for strings as well as numbers, except a lone underscore.
    if (is_id_start(first())) {
      bump();
      eat_id_continue();
    }
    if (src_.substr(suffix, pos_ - suffix) == "_") {
      fail("underscore literal suffix is not allowed", suffix);
    }
    emit_text(VT_IN_LITERAL, 0, src_.substr(start, pos_ - start), start);
  }

  // A char or byte literal; pos_ is at its opening quote.
  void single_quoted(std::size_t start, Quoted kind) {
    ++pos_;
    const std::size_t body = pos_;
    bool terminated = false;
    if (second() == '\'' && first() != '\\') {
      bump();
      ++pos_;
      terminated = true;
    } else {
      while (true) {
        const char32_t c = first();
        if (c == '\'') {
          ++pos_;
          terminated = true;
          break;
        }
        // Like rustc, stop at what is likely a comment or the line's end
        // rather than swallow the rest of the file.
        if (c == '/' || c == kEof || (c == '\n' && second() != '\'')) {
          break;
        }
        if (c == '\\') {
          bump();
        }
        bump();
      }
    }
    if (!terminated) {
      fail(base::Text("unterminated ") + literal_name(kind), start);
    }
    check_escapes(src_.substr(body, pos_ - 1 - body), kind, body);
    suffix_and_emit(start);
  }

  // A string, byte string or C string; pos_ is at its opening quote.
  void quoted(std::size_t start, Quoted kind) {
    ++pos_;
    const std::size_t body = pos_;
    while (true) {
      if (pos_ >= src_.size()) {
        fail(base::Text("unterminated ") + literal_name(kind), start);
      }
      const char c = src_[pos_++];
      if (c == '"') {
        break;
      }
      if (c == '\\' && pos_ < src_.size() &&
          (src_[pos_] == '\\' || src_[pos_] == '"')) {
        ++pos_;
      }
    }
    check_escapes(src_.substr(body, pos_ - 1 - body), kind, body);
    suffix_and_emit(start);
  }

  // A raw string of any kind; pos_ is at its `r`.
  void raw_string(std::size_t start, Quoted kind) {
    ++pos_;
    std::size_t hashes = 0;
    while (pos_ < src_.size() && src_[pos_] == '#') {
      ++pos_;
      ++hashes;
    }
    if (hashes > kMaxRawHashes) {
      fail(
          "too many `#` symbols: raw strings may be delimited by up to 255 `#` "
          "symbols",
          start);
    }
    if (pos_ >= src_.size() || src_[pos_] != '"') {
      fail(
          "found invalid character; only `#` is allowed in raw string "
          "delimitation",
          pos_);
    }
    ++pos_;
    const std::size_t body = pos_;
    std::size_t end = body;
    while (true) {
      end = src_.find('"', end);
      if (end == base::TextView::npos) {
        fail(base::Text("unterminated raw ") + literal_name(kind), start);
      }
      std::size_t closing = 0;
      while (closing < hashes && end + 1 + closing < src_.size() &&
             src_[end + 1 + closing] == '#') {
        ++closing;
      }
      if (closing == hashes) {
        break;
      }
      ++end;
    }
    pos_ = end + 1 + hashes;
    const base::TextView text = src_.substr(body, end - body);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) {
        fail("bare CR not allowed in raw string", body + i);
      }
      if (kind == Quoted::ByteStr && byte >= 0x80) {
        fail("non-ASCII character in raw byte string literal", body + i);
      }
      if (kind == Quoted::CStr && byte == 0) {
        fail("null characters in C string literals are not supported",
             body + i);
      }
    }
    suffix_and_emit(start);
  }

  // The escapes and characters of a quoted literal's text, as rustc checks
  // them; `offset` is where the text starts in the source.
  void check_escapes(base::TextView text, Quoted kind, std::size_t offset) {
    std::size_t count = 0;
    std::size_t p = 0;
    while (p < text.size()) {
      const std::size_t at = offset + p;
      const char32_t c = base::decode_utf8(text, p);
      ++count;
      if (c == '\\') {
        p = check_escape(text, p, kind, at);
        continue;
      }
      if (c == '\r') {
        if (!is_single(kind) && p < text.size() && text[p] == '\n') {
          continue;
        }
        fail(is_single(kind) ? "character constant must be escaped: `\\r`"
                             : "bare CR not allowed in string, use \\r instead",
             at);
      }
      if (is_single(kind) && (c == '\'' || c == '\n' || c == '\t')) {
        fail("character constant must be escaped: `" +
                 base::Text(c == '\''   ? "'"
                            : c == '\n' ? "\\n"
                                        : "\\t") +
                 "`",
             at);
      }
      if (is_bytes(kind) && c >= 0x80) {
        fail(base::Text("non-ASCII character in ") + literal_name(kind), at);
      }
      if (kind == Quoted::CStr && c == 0) {
        fail("null characters in C string literals are not supported", at);
      }
    }
    if (is_single(kind) && count == 0) {
      fail(base::Text("empty ") + literal_name(kind), offset);
    }
    if (is_single(kind) && count > 1) {
      fail(base::Text(literal_name(kind)) + " may only contain one codepoint",
           offset);
    }
  }

  // One escape after its backslash at text[p]; returns the position after.
  std::size_t check_escape(base::TextView text, std::size_t p, Quoted kind,
                           std::size_t at) {
    if (p >= text.size()) {
      fail("unterminated escape", at);
    }
    const char e = text[p++];
    switch (e) {
      case 'n':
      case 'r':
      case 't':
      case '\\':
      case '\'':
      case '"':
        return p;
      case '0':
        if (kind == Quoted::CStr) {
          fail("null characters in C string literals are not supported", at);
        }
        return p;
      case 'x': {
        const int high = p < text.size() ? base::hex_value(text[p]) : -1;
        const int low = p + 1 < text.size() ? base::hex_value(text[p + 1]) : -1;
        if (high < 0 || low < 0) {
          fail("invalid hex escape, expected two hex digits", at);
        }
        const int value = high * 16 + low;
        if (value > 0x7F && !is_bytes(kind) && kind != Quoted::CStr) {
          fail("out of range hex escape, must be at most \\x7F", at);
        }
        if (value == 0 && kind == Quoted::CStr) {
          fail("null characters in C string literals are not supported", at);
        }
        return p + 2;
      }
      case 'u':
        return check_unicode_escape(text, p, kind, at);
      case '\n':
      case '\r':
        if (!is_single(kind) &&
            (e == '\n' || (p < text.size() && text[p] == '\n'))) {
          // A line continuation skips the next line's indentation.
          while (p < text.size() && (text[p] == ' ' || text[p] == '\t' ||
                                     text[p] == '\n' || text[p] == '\r')) {
            ++p;
          }
          return p;
        }
        break;
      default:
        break;
    }
    std::size_t q = p - 1;
    fail("unknown character escape: `" +
             describe_char(base::decode_utf8(text, q)) + "`",
         at);
  }

  std::size_t check_unicode_escape(base::TextView text, std::size_t p,
                                   Quoted kind, std::size_t at) {
    if (is_bytes(kind)) {
      fail(base::Text("unicode escape in ") + literal_name(kind), at);
    }
    if (p >= text.size() || text[p] != '{') {
      fail("incorrect unicode escape sequence", at);
    }
    ++p;
    if (p < text.size() && text[p] == '}') {
      fail("empty unicode escape", at);
    }
    if (p < text.size() && text[p] == '_') {
      fail("invalid start of unicode escape: `_`", at);
    }
    std::uint32_t value = 0;
    int digits = 0;
    while (true) {
      if (p >= text.size()) {
        fail("unterminated unicode escape", at);
      }
      const char c = text[p++];
      if (c == '}') {
        break;
      }
      if (c == '_') {
        continue;
      }
      const int digit = base::hex_value(static_cast<unsigned char>(c));
      if (digit < 0) {
        fail("invalid character in unicode escape", at);
      }
      if (++digits > 6) {
        fail("overlong unicode escape", at);
      }
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (value >= 0xD800 && value <= 0xDFFF) {
      fail("unicode escape must not be a surrogate", at);
    }
    if (value > 0x10FFFF) {
      fail("invalid unicode character escape", at);
    }
    if (value == 0 && kind == Quoted::CStr) {
      fail("null characters in C string literals are not supported", at);
    }
    return p;
  }

  // Numbers.

  bool eat_digits(bool hex) {
    bool any = false;
    while (pos_ < src_.size()) {
      const char c = src_[pos_];
      if (c == '_') {
        ++pos_;
      } else if (hex ? base::hex_value(static_cast<unsigned char>(c)) >= 0
                     : is_digit(static_cast<unsigned char>(c))) {
        ++pos_;
        any = true;
      } else {
        break;
      }
    }
    return any;
  }

  bool eat_exponent() {
    if (first() == '+' || first() == '-') {
      ++pos_;
    }
    return eat_digits(false);
  }

  void number(std::size_t start) {
    int base = 10;
    const char32_t lead = first();
    ++pos_;
    if (lead == '0') {
      const char32_t c = first();
      if (c == 'b' || c == 'o' || c == 'x') {
        base = c == 'b' ? 2 : c == 'o' ? 8 : 16;
        ++pos_;
        if (!eat_digits(base == 16)) {
          fail("no valid digits found for number", start);
        }
      } else if (is_digit(c) || c == '_') {
        eat_digits(false);
      }
    } else {
      eat_digits(false);
    }
    const std::size_t digits_end = pos_;
    bool is_float = false;
    // `1..2` and `1.max(2)` keep the dot for the next token.
    if (first() == '.' && second() != '.' && !is_id_start(second())) {
      ++pos_;
      is_float = true;
      if (is_digit(first())) {
        eat_digits(false);
        if (first() == 'e' || first() == 'E') {
          ++pos_;
          if (!eat_exponent()) {
            fail("expected at least one digit in exponent", start);
          }
        }
      }
    } else if (first() == 'e' || first() == 'E') {
      ++pos_;
      is_float = true;
      if (!eat_exponent()) {
        fail("expected at least one digit in exponent", start);
      }
    }
    if (is_float && base != 10) {
      fail(base::Text(base == 2   ? "binary"
                      : base == 8 ? "octal"
                                  : "hexadecimal") +
               " float literal is not supported",
           start);
    }
    if (base == 2 || base == 8) {
      for (std::size_t i = start + 2; i < digits_end; ++i) {
        const char c = src_[i];
        if (c != '_' && c - '0' >= base) {
          fail("invalid digit for a base " + base::decimal(base) + " literal",
               i);
        }
      }
    }
    suffix_and_emit(start);
  }

  base::TextView src_;
  Spacing spacing_;
  std::size_t pos_ = 0;
  LexedSource out_;
  // Open group records, innermost last.
  base::Array<std::size_t> open_;
  // The last source punct while the next token may still join it: its
  // record, where it ends, and (template spacing) whether it may begin a
  // two-character operator.
  std::size_t pending_ = kNone;
  std::size_t pending_end_ = 0;
  bool pending_may_pair_ = false;
};

}  // namespace

tokens::Expected<LexedSource> lex(base::TextView source, Spacing spacing) {
  try {
    return Lexer(source, spacing).run();
  } catch (LexFailure& failure) {
    return tokens::MacroError(failure.message);
  }
}

}  // namespace vantrelo::support
