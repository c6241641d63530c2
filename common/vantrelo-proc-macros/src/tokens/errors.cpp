#include "tokens/errors.h"

#include "base/utf8.h"

namespace vantrelo::tokens {

MacroError::~MacroError() = default;

base::Text debug_string(base::TextView text) {
  base::Text out;
  out.reserve_more(text.size() + 2);
  out += '"';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // Other ASCII controls are not printable and are escaped the way
        // Rust's Debug does; bytes of multi-byte characters pass through.
        if (byte < 0x20 || byte == 0x7F) {
          base::append_unicode_escape(out, byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

MacroError::MacroError(base::TextView message, TokenRange range) {
  add(message, range);
}

void MacroError::add(base::TextView message, TokenRange range) {
  const auto start = static_cast<std::uint32_t>(text_.size());
  text_ += message;
  entries_.push_back(
      {start, static_cast<std::uint32_t>(message.size()), range});
}

base::Text MacroError::debug_form() const {
  base::Text out;
  if (entries_.size() == 1) {
    out += "Error(";
    out += debug_string(message(0));
    out += ")";
    return out;
  }
  out += "Error([";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i != 0) {
      out += ", ";
    }
    out += debug_string(message(i));
  }
  out += "])";
  return out;
}

base::Text format_message(base::TextView format,
                          std::initializer_list<base::TextView> args) {
  base::Text out;
  out.reserve_more(format.size() + 32);
  auto arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '{' && i + 1 < format.size() && format[i + 1] == '}' &&
        arg != args.end()) {
      out += *arg++;
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

void fail_unequal(base::TextView message, std::uint64_t left,
                  std::uint64_t right) {
  base::Text text("assertion `left == right` failed: ");
  text += message;
  text += "\n  left: ";
  text.append_number(left);
  text += "\n right: ";
  text.append_number(right);
  fail(base::move(text));
}

void fail_with(base::TextView context, const MacroError& error) {
  base::Text message(context);
  message += ": ";
  message += error.debug_form();
  fail(base::move(message));
}

std::uint32_t expect(Expected<std::uint32_t> result, base::TextView context) {
  if (!result.ok()) {
    fail_with(context, result.error());
  }
  return result.value();
}

void fail(base::Text message) { throw ExpansionFailure{base::move(message)}; }

void fail(base::TextView message) {
  throw ExpansionFailure{base::Text(message)};
}

void fail(base::TextView format, std::initializer_list<base::TextView> args) {
  fail(format_message(format, args));
}

}  // namespace vantrelo::tokens
