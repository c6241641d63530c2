#include "base/unicode_xid.h"

#include <cstddef>

#include "base/unicode_xid_tables.h"
#include "base/utf8.h"

namespace vantrelo::tokens {

namespace {

template <std::size_t N>
bool in_table(const xid::XidRange (&table)[N], char32_t c) {
  std::size_t low = 0;
  std::size_t high = N;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    if (c < table[mid].first) {
      high = mid;
    } else if (c > table[mid].last) {
      low = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool is_xid_start(char32_t c) {
  if (c < 0x80) {
    return is_ascii_letter(c);
  }
  return in_table(xid::kStart, c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
  }
  return in_table(xid::kContinue, c);
}

bool is_identifier_text(TextView text) {
  if (text.empty()) {
    return false;
  }
  std::size_t pos = 0;
  const char32_t first = decode_utf8(text, pos);
  if (first != '_' && !is_xid_start(first)) {
    return false;
  }
  while (pos < text.size()) {
    if (!is_xid_continue(decode_utf8(text, pos))) {
      return false;
    }
  }
  return true;
}

}  // namespace vantrelo::tokens
