#include "tokens/token_buffer.h"

namespace vantrelo::tokens {

namespace {

base::Text buffer_problem_at(base::TextView problem, TokenIndex i) {
  base::Text text(problem);
  text += " at record ";
  text.append_number(i);
  return text;
}

}  // namespace

base::TextView unraw(base::TextView ident_text) {
  return ident_text.starts_with("r#") ? ident_text.substr(2) : ident_text;
}

bool TokenBuffer::is_path_separator(TokenIndex i, TokenIndex end) const {
  return i + 1 < end && is_punct(i, ':') && joint(i) && is_punct(i + 1, ':');
}

bool TokenBuffer::is_arrow(TokenIndex i, TokenIndex end) const {
  return i + 1 < end && is_punct(i, '-') && is_punct(i + 1, '>');
}

base::Text input_size_problem(std::uint64_t records, std::uint64_t text_bytes) {
  base::Text problem;
  // Records are what the compiler's tokens become, one per token and one
  // more per group for its close: the user counts tokens.
  if (records > kMaxInputRecords) {
    problem += "input too large: ";
    problem.append_number(records);
    problem += " tokens and group ends, the limit is ";
    problem.append_number(kMaxInputRecords);
  } else if (text_bytes > kMaxInputTextBytes) {
    problem += "input too large: ";
    problem.append_number(text_bytes);
    problem += " bytes of token text, the limit is ";
    problem.append_number(kMaxInputTextBytes);
    problem += " bytes, 4 GiB less one";
  }
  return problem;
}

base::Text TokenBuffer::validate() const {
  if (base::Text problem = input_size_problem(records_.size(), text_.size());
      !problem.empty()) {
    return problem;
  }
  base::Array<TokenIndex> open_groups;
  for (TokenIndex i = 0; i < size(); ++i) {
    const vt_record& record = records_[i];
    if (std::size_t{record.text_start} + record.text_len > text_.size()) {
      return buffer_problem_at("token text out of bounds", i);
    }
    switch (record.kind) {
      case VT_IN_IDENT:
        if (record.text_len == 0) {
          return buffer_problem_at("empty identifier", i);
        }
        break;
      case VT_IN_LITERAL:
        if (record.text_len == 0) {
          return buffer_problem_at("empty literal", i);
        }
        break;
      case VT_IN_PUNCT:
        if (record.value == 0 || record.value > 0x7F) {
          return buffer_problem_at("bad punctuation", i);
        }
        break;
      case VT_IN_GROUP_OPEN:
        if (record.flag > VT_DELIM_NONE || record.value <= i ||
            record.value >= size()) {
          return buffer_problem_at("bad group", i);
        }
        open_groups.push_back(i);
        break;
      case VT_IN_GROUP_CLOSE: {
        if (open_groups.empty()) {
          return buffer_problem_at("unmatched group close", i);
        }
        const vt_record& open = records_[open_groups.back()];
        if (open.value != i || open.flag != record.flag) {
          return buffer_problem_at("mismatched group close", i);
        }
        open_groups.pop_back();
        break;
      }
      default:
        return buffer_problem_at("unknown record kind", i);
    }
  }
  if (!open_groups.empty()) {
    return base::Text("unclosed group");
  }
  return {};
}

}  // namespace vantrelo::tokens
