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

base::Text TokenBuffer::validate() const {
  if (records_.size() > UINT32_MAX || text_.size() > UINT32_MAX) {
    return base::Text("input too large");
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
