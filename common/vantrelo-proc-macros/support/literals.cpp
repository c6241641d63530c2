#include "support/literals.h"

#include <cstddef>

#include "base/utf8.h"

namespace vantrelo::support {

namespace {

// `\u{...}` with text[pos] just after the `u`; advances past the `}`.
base::Optional<char32_t> unicode_escape(base::TextView text, std::size_t& pos) {
  if (pos >= text.size() || text[pos] != '{') {
    return {};
  }
  ++pos;
  char32_t value = 0;
  int digits = 0;
  while (pos < text.size() && text[pos] != '}') {
    const char c = text[pos++];
    if (c == '_' && digits > 0) {
      continue;
    }
    const int digit = base::hex_value(c);
    if (digit < 0 || ++digits > 6) {
      return {};
    }
    value = value * 16 + static_cast<char32_t>(digit);
  }
  if (pos >= text.size() || digits == 0 || value > 0x10FFFF ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    return {};
  }
  ++pos;
  return value;
}

// The body of `"..."`, between the quotes.
base::Optional<base::Text> unescape(base::TextView body) {
  base::Text out;
  out.reserve_more(body.size());
  std::size_t pos = 0;
  while (pos < body.size()) {
    const char c = body[pos++];
    if (c == '"') {
      return {};
    }
    if (c == '\r') {
      // Only as part of a CRLF line end, which reads as a newline.
      if (pos >= body.size() || body[pos] != '\n') {
        return {};
      }
      continue;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos >= body.size()) {
      return {};
    }
    const char e = body[pos++];
    switch (e) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
      case '\'':
      case '"':
        out += e;
        break;
      case '0':
        out += '\0';
        break;
      case 'x': {
        if (body.size() - pos < 2) {
          return {};
        }
        const int high = base::hex_value(body[pos]);
        const int low = base::hex_value(body[pos + 1]);
        if (high < 0 || low < 0 || high > 7) {
          return {};
        }
        out += static_cast<char>(high * 16 + low);
        pos += 2;
        break;
      }
      case 'u': {
        const auto value = unicode_escape(body, pos);
        if (!value) {
          return {};
        }
        base::append_utf8(out, *value);
        break;
      }
      case '\r':
      case '\n':
        if (e == '\r' && (pos >= body.size() || body[pos] != '\n')) {
          return {};
        }
        // A line continuation: the line end and the next line's
        // indentation are not part of the value.
        while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t' ||
                                     body[pos] == '\n' || body[pos] == '\r')) {
          ++pos;
        }
        break;
      default:
        return {};
    }
  }
  return out;
}

// The body of `r#"..."#`, verbatim but for CRLF line ends.
base::Optional<base::Text> raw_value(base::TextView source) {
  std::size_t hashes = 0;
  while (hashes < source.size() && source[hashes] == '#') {
    ++hashes;
  }
  if (source.size() < 2 * hashes + 2 || source[hashes] != '"') {
    return {};
  }
  const base::TextView closing = source.substr(source.size() - hashes - 1);
  if (closing[0] != '"' ||
      closing.find_first_not_of('#', 1) != base::TextView::npos) {
    return {};
  }
  const base::TextView body =
      source.substr(hashes + 1, source.size() - 2 * hashes - 2);
  // The first `"` followed by enough `#` ends the literal, so it must be
  // the closing one.
  for (std::size_t q = body.find('"'); q != base::TextView::npos;
       q = body.find('"', q + 1)) {
    const base::TextView rest = body.substr(q + 1);
    if (rest.size() >= hashes &&
        rest.substr(0, hashes).find_first_not_of('#') == base::TextView::npos) {
      return {};
    }
  }
  base::Text out;
  out.reserve_more(body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] == '\r') {
      if (i + 1 >= body.size() || body[i + 1] != '\n') {
        return {};
      }
      continue;
    }
    out += body[i];
  }
  return out;
}

}  // namespace

base::Optional<base::Text> string_literal_value(base::TextView source) {
  if (!base::is_valid_utf8(source)) {
    return {};
  }
  if (source.starts_with('r')) {
    return raw_value(source.substr(1));
  }
  if (source.size() < 2 || source.front() != '"' || source.back() != '"') {
    return {};
  }
  return unescape(source.substr(1, source.size() - 2));
}

base::Optional<std::uint64_t> unsuffixed_integer_value(base::TextView source) {
  if (source.empty() || source.front() < '0' || source.front() > '9') {
    return {};
  }
  std::uint64_t value = 0;
  for (const char c : source) {
    if (c == '_') {
      continue;
    }
    if (c < '0' || c > '9') {
      return {};
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) {
      return {};
    }
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace vantrelo::support
