/*
 * Decodes UTF-8 one character at a time and tests characters for use in identifiers. The
 * identifier check joins the two: it decodes the first character and tests it as a start, then
 * tests each later one as a continuation. Malformed bytes decode to U+FFFD, and every decode moves
 * the position forward, so a loop over a text ends.
 */
#include "unicode_xid.h"

#include <cstddef>
#include <span>

#include "unicode_xid_tables.h"

namespace vantrelo::tokens {

namespace {

// The table must be sorted with disjoint ranges, both ends inclusive, or the halving would discard
// the half that holds the match.
bool in_table(std::span<const xid::XidRange> table, char32_t c) {
  std::size_t low = 0;
  std::size_t high = table.size();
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

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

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

char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  constexpr char32_t kReplacement = 0xFFFD;
  if (pos >= text.size()) {
    ++pos;
    return kReplacement;
  }
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  char32_t value = 0;
  // The least value that needs this length. The bytes E0 80 80 give 0, below 0x800, and are
  // refused as overlong.
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  // Tested before the loop below, which reads `length` bytes without a bounds check. A failure
  // skips one byte, so decoding resumes right after the bad lead.
  if (text.size() - pos < length) {
    ++pos;
    return kReplacement;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(byte)) {
      ++pos;
      return kReplacement;
    }
    value = (value << 6) | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  if (value < minimum || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return value;
}

bool is_identifier_text(std::string_view text) {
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
