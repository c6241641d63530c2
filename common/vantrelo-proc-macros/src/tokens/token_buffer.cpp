#include "token_buffer.h"

#include <vector>

namespace vantrelo::tokens {

std::optional<std::string> TokenBuffer::validate() const {
  if (records_.size() > UINT32_MAX || text_.size() > UINT32_MAX) {
    return "input too large";
  }
  std::vector<TokenIndex> open_groups;
  for (TokenIndex i = 0; i < size(); ++i) {
    const vt_record& record = records_[i];
    if (std::size_t{record.text_start} + record.text_len > text_.size()) {
      return "token text out of bounds at record " + std::to_string(i);
    }
    switch (record.kind) {
      case VT_IN_IDENT:
        if (record.text_len == 0) {
          return "empty identifier at record " + std::to_string(i);
        }
        break;
      case VT_IN_LITERAL:
        if (record.text_len == 0) {
          return "empty literal at record " + std::to_string(i);
        }
        break;
      case VT_IN_PUNCT:
        if (record.value == 0 || record.value > 0x7F) {
          return "bad punctuation at record " + std::to_string(i);
        }
        break;
      case VT_IN_GROUP_OPEN:
        if (record.flag > VT_DELIM_NONE || record.value <= i ||
            record.value >= size()) {
          return "bad group at record " + std::to_string(i);
        }
        open_groups.push_back(i);
        break;
      case VT_IN_GROUP_CLOSE: {
        if (open_groups.empty()) {
          return "unmatched group close at record " + std::to_string(i);
        }
        const vt_record& open = records_[open_groups.back()];
        if (open.value != i || open.flag != record.flag) {
          return "mismatched group close at record " + std::to_string(i);
        }
        open_groups.pop_back();
        break;
      }
      default:
        return "unknown record kind at record " + std::to_string(i);
    }
  }
  if (!open_groups.empty()) {
    return "unclosed group";
  }
  return std::nullopt;
}

}  // namespace vantrelo::tokens
