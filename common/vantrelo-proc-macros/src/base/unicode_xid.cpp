#include "base/unicode_xid.h"

#include <cstddef>

#include "base/unicode_xid_tables.h"
#include "base/utf8.h"

namespace vantrelo::base {

namespace {

// The code point written as six hexadecimal digits (capitals) at `digits`.
char32_t read_code_point(const char* digits) {
  char32_t value = 0;
  for (int i = 0; i < 6; ++i) {
    const char d = digits[i];
    value =
        value * 16 + static_cast<char32_t>(d <= '9' ? d - '0' : d - 'A' + 10);
  }
  return value;
}

// Whether `c` is in one of the table's ranges (unicode_xid_tables.h has
// their form), by a binary search of the ranges.
template <std::size_t N>
bool in_table(const char (&table)[N], char32_t c) {
  static_assert((N - 1) % xid::kRangeLength == 0);
  std::size_t low = 0;
  std::size_t high = (N - 1) / xid::kRangeLength;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const char* range = table + mid * xid::kRangeLength;
    if (c < read_code_point(range)) {
      high = mid;
    } else if (c > read_code_point(range + 6)) {
      low = mid + 1;
    } else {
      return true;
    }
  }
  return false;
}

constexpr bool is_ascii_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// XID_Continue among the ASCII characters: letters, digits and `_`. A table,
// so that the check of a generated name's every byte is no call.
constexpr struct AsciiContinue {
  bool yes[0x80] = {};
  constexpr AsciiContinue() {
    for (char32_t c = 0; c < 0x80; ++c) {
      yes[c] = is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_';
    }
  }
} kAsciiContinue;

}  // namespace

bool is_xid_start(char32_t c) {
  if (c < 0x80) {
    return is_ascii_letter(c);
  }
  return in_table(xid::kStart, c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) {
    return kAsciiContinue.yes[c];
  }
  return in_table(xid::kContinue, c);
}

bool is_identifier_text(TextView text) {
  if (text.empty()) {
    return false;
  }
  // The names generators make are ASCII: checked a byte at a time, with
  // no decoding and no search of the Unicode tables, they cost a few
  // instructions a character.
  std::size_t ascii = 0;
  while (ascii < text.size() &&
         static_cast<unsigned char>(text[ascii]) < 0x80 &&
         kAsciiContinue.yes[static_cast<unsigned char>(text[ascii])]) {
    ++ascii;
  }
  if (ascii == text.size()) {
    return !(text[0] >= '0' && text[0] <= '9');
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

}  // namespace vantrelo::base
