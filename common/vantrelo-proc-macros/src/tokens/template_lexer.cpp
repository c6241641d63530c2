// The lexing of a template's text, which runs once per template and
// process: fixed ASCII texts written in this library, scanned with the
// template spacing rule, their long fixed runs turned into source records.
#include "tokens/errors.h"
#include "tokens/quote.h"

namespace vantrelo::tokens {

namespace {

// Templates are fixed ASCII texts written in this library, so their scanner
// knows only what they hold: identifiers and keywords, lifetimes,
// punctuation, groups, plain string literals with the common escapes, and
// numbers. Anything else is a mistake in a template and ends the expansion
// as an internal error.
[[noreturn]] void template_error(base::TextView problem, std::size_t at) {
  base::Text message("internal error: template does not lex: ");
  message += problem;
  message += " at byte ";
  message.append_number(at);
  fail(message);
}

bool is_ident_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ident_continue(char c) { return is_ident_start(c) || is_digit(c); }
bool is_space(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}
bool is_punct_char(char c) {
  constexpr base::TextView kPuncts = "=<>!~+-*/%^&|@.,;:#$?";
  return kPuncts.find(c) != base::TextView::npos;
}

// The operators the template spacing keeps together: the first character
// joint, the second alone.
bool is_template_pair(char first, char second) {
  return (first == ':' && second == ':') || (first == '-' && second == '>') ||
         (first == '=' && second == '>') || (first == '>' && second == '>') ||
         (first == '|' && second == '|');
}

Delimiter delimiter_of(char c) {
  switch (c) {
    case '(':
    case ')':
      return Delimiter::Parenthesis;
    case '[':
    case ']':
      return Delimiter::Bracket;
    default:
      return Delimiter::Brace;
  }
}

// The shortest run of fixed tokens handed over as source text. The
// compiler parses a source record in one call, about 5k instructions and
// some 500 a token, while each made tree costs the bridge a conversion in
// unoptimised client code (about 700) and the compiler its own; with the
// joining of the parsed stream to the trees around it, runs pay from about
// this length (measured on every macro: 4 to 16 tried).
constexpr std::uint32_t kMinSourceRun = 8;
// The same for a run that opens a group, with nothing inserted before it:
// its parsed stream is the one the rest of the group extends, so it costs
// the bridge no call beside the parse, where a run in the middle of a group
// costs two (ConfigDisplay's `__f, "{}",` saves some 600 instructions a
// field this way; its `::std::writeln!` between statements costs some
// 2,000 more as source).
constexpr std::uint32_t kMinSourceRunFirst = 4;

// A made record in source form, followed by a space unless it is a joint
// punct: the compiler's lexer joins a punct to a punct written right after
// it and to nothing else, so every punct keeps the spacing it has here.
// Templates make no invisible groups.
void append_source(base::Text& out, const vt_record& r, base::TextView text) {
  base::TextView token = text.substr(r.text_start, r.text_len);
  base::TextView before;
  base::TextView after = " ";
  char c = 0;
  switch (r.kind) {
    case VT_OUT_IDENT:
      before = r.flag != 0 ? "r#" : "";
      break;
    case VT_OUT_PUNCT:
      c = static_cast<char>(r.value);
      token = base::TextView(&c, 1);
      after = r.flag != 0 ? "" : " ";
      break;
    case VT_OUT_LITERAL:
      if (r.flag == VT_LIT_STRING) {
        out += debug_string(token);
        token = {};
      } else if (r.flag == VT_LIT_INTEGER_USIZE) {
        after = "usize ";
      }
      break;
    case VT_OUT_GROUP_OPEN:
      token = base::TextView(&"({["[r.flag], 1);
      break;
    case VT_OUT_GROUP_CLOSE:
      token = base::TextView(&")}]"[r.flag], 1);
      break;
  }
  out += before;
  out += token;
  out += after;
}

// The record after the tree that starts at record `i` (not a close) of
// balanced records: past its close for a group.
std::uint32_t tree_end(base::View<vt_record> records, std::uint32_t i) {
  std::uint32_t depth = 0;
  do {
    depth += records[i].kind == VT_OUT_GROUP_OPEN ? 1 : 0;
    depth -= records[i].kind == VT_OUT_GROUP_CLOSE ? 1 : 0;
    ++i;
  } while (depth != 0);
  return i;
}

}  // namespace

LexedTemplate::LexedTemplate(base::TextView text) {
  TokenStream lexed;
  base::Array<Delimiter> open;
  // The last punct pushed, when the next character may join it.
  bool punct_pending = false;
  std::size_t pos = 0;
  const auto word_end = [&](std::size_t from) {
    while (from < text.size() && is_ident_continue(text[from])) {
      ++from;
    }
    return from;
  };
  while (pos < text.size()) {
    const std::size_t start = pos;
    const char c = text[pos];
    if (is_space(c)) {
      ++pos;
      punct_pending = false;
      continue;
    }
    if (is_ident_start(c)) {
      pos = word_end(pos);
      lexed.ident(text.substr(start, pos - start));
      punct_pending = false;
      continue;
    }
    if (c == '\'' && pos + 1 < text.size() && is_ident_start(text[pos + 1])) {
      pos = word_end(pos + 1);
      lexed.lifetime(text.substr(start, pos - start));
      punct_pending = false;
      continue;
    }
    if (is_digit(c)) {
      std::uint64_t value = 0;
      bool plain = true;
      while (pos < text.size() && is_digit(text[pos])) {
        value = value * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        plain = plain && value < (std::uint64_t{1} << 60);
        ++pos;
      }
      if (pos + 1 < text.size() && text[pos] == '.' &&
          is_digit(text[pos + 1])) {
        plain = false;
        ++pos;
      }
      const std::size_t suffix = word_end(pos);
      plain = plain && suffix == pos;
      pos = suffix;
      if (plain) {
        lexed.integer_literal(value, IntegerSuffix::None);
      } else {
        lexed.source_literal(text.substr(start, pos - start));
      }
      punct_pending = false;
      continue;
    }
    if (c == '"') {
      base::Text value;
      ++pos;
      while (pos < text.size() && text[pos] != '"') {
        char next = text[pos++];
        if (next == '\\') {
          if (pos == text.size()) {
            break;
          }
          switch (text[pos++]) {
            case 'n':
              next = '\n';
              break;
            case 't':
              next = '\t';
              break;
            case 'r':
              next = '\r';
              break;
            case '0':
              next = '\0';
              break;
            case '\\':
            case '"':
            case '\'':
              next = text[pos - 1];
              break;
            default:
              template_error("unknown escape", pos - 2);
          }
        }
        value += next;
      }
      if (pos == text.size()) {
        template_error("unterminated string", start);
      }
      ++pos;
      lexed.string_literal(value);
      punct_pending = false;
      continue;
    }
    if (c == '(' || c == '[' || c == '{') {
      open.push_back(delimiter_of(c));
      lexed.open(delimiter_of(c));
      ++pos;
      punct_pending = false;
      continue;
    }
    if (c == ')' || c == ']' || c == '}') {
      if (open.empty() || open.back() != delimiter_of(c)) {
        template_error("unbalanced delimiter", start);
      }
      open.pop_back();
      lexed.close(delimiter_of(c));
      ++pos;
      punct_pending = false;
      continue;
    }
    if (c == '/' && pos + 1 < text.size() &&
        (text[pos + 1] == '/' || text[pos + 1] == '*')) {
      template_error("comment", start);
    }
    if (c == '#' && pos + 1 < text.size() && is_ident_start(text[pos + 1])) {
      pos = word_end(pos + 1);
      if (holes_.size() == kMaxHoles) {
        fail("internal error: template has more than 32 insertions");
      }
      const base::TextView name = text.substr(start + 1, pos - start - 1);
      holes_.push_back({static_cast<std::uint32_t>(lexed.records().size()),
                        static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), kNotJoined});
      names_ += name;
      punct_pending = false;
      continue;
    }
    if (!is_punct_char(c)) {
      template_error("unexpected character", start);
    }
    ++pos;
    // A pair joins only characters written next to each other, and a
    // character that closed a pair starts no second one (`>>>`).
    const bool pairs = punct_pending && is_template_pair(text[start - 1], c);
    if (pairs) {
      lexed.set_last_joint();
    }
    lexed.punct(c, false);
    punct_pending = !pairs;
  }
  if (!open.empty()) {
    template_error("unclosed delimiter", text.size());
  }
  keep_as_source(lexed);
}

void LexedTemplate::append_run(const TokenStream& lexed, std::uint32_t begin,
                               std::uint32_t end, bool first_in_group) {
  const base::View<vt_record> records = lexed.records();
  // A joint punct at the end would lose its partner.
  if (end - begin < (first_in_group ? kMinSourceRunFirst : kMinSourceRun) ||
      (records[end - 1].kind == VT_OUT_PUNCT && records[end - 1].flag != 0)) {
    made_.append(lexed, begin, end);
    return;
  }
  base::Text source;
  for (std::uint32_t i = begin; i < end; ++i) {
    append_source(source, records[i], lexed.text());
  }
  source.pop_back();
  made_.source(source);
}

void LexedTemplate::keep_as_source(const TokenStream& lexed) {
  const base::View<vt_record> records = lexed.records();
  const auto count = static_cast<std::uint32_t>(records.size());
  std::uint32_t begin = 0;
  for (std::uint32_t hole = 0; hole <= holes_.size(); ++hole) {
    const std::uint32_t end = hole < holes_.size() ? holes_[hole].at : count;
    // Between two insertions: runs of whole trees, cut by the opens and
    // closes of the groups that hold an insertion.
    std::uint32_t run = begin;
    std::uint32_t i = begin;
    // A run right after the open of a group, with no insertion before it.
    const auto first_in_group = [&](std::uint32_t at) {
      return at != begin && records[at - 1].kind == VT_OUT_GROUP_OPEN;
    };
    while (i < end) {
      if (records[i].kind != VT_OUT_GROUP_CLOSE) {
        const std::uint32_t next = tree_end(records, i);
        if (next <= end) {
          i = next;
          continue;
        }
      }
      append_run(lexed, run, i, first_in_group(run));
      made_.append(lexed, i, i + 1);
      run = ++i;
    }
    append_run(lexed, run, end, first_in_group(run));
    if (hole < holes_.size()) {
      holes_[hole].at = static_cast<std::uint32_t>(made_.records().size());
    }
    begin = end;
  }
  join_sources();
}

void LexedTemplate::join_sources() {
  // The compiler parses each source record in a call of its own, which
  // costs far more than the text: two records with nothing inserted
  // between them are worth one. Only an insertion alone at its place is
  // joined over, so that nothing else is inserted between the two. The
  // texts join with a space: a source record never ends with a joint punct
  // (append_run), so the compiler's lexer reads the two texts one after
  // the other as it reads each alone.
  const base::View<vt_record> records = made_.records();
  for (std::uint32_t i = 0; i < holes_.size(); ++i) {
    const std::uint32_t at = holes_[i].at;
    const bool alone = (i == 0 || holes_[i - 1].at != at) &&
                       (i + 1 == holes_.size() || holes_[i + 1].at != at);
    if (!alone || at == 0 || at >= records.size() ||
        records[at - 1].kind != VT_OUT_SOURCE ||
        records[at].kind != VT_OUT_SOURCE) {
      continue;
    }
    const base::TextView text = made_.text();
    base::Text source;
    source += text.substr(records[at - 1].text_start, records[at - 1].text_len);
    source += " ";
    source += text.substr(records[at].text_start, records[at].text_len);
    holes_[i].joined = static_cast<std::uint32_t>(joined_.records().size());
    joined_.source(source);
  }
}

}  // namespace vantrelo::tokens
