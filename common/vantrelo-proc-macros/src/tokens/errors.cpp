#include "errors.h"

#include "utf8.h"

namespace vantrelo::tokens {

std::string debug_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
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
          append_unicode_escape(out, byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

MacroError::MacroError(std::string message, TokenRange range) {
  entries_.push_back({std::move(message), range});
}
MacroError::MacroError(const MacroError&) = default;
MacroError::MacroError(MacroError&&) noexcept = default;
MacroError& MacroError::operator=(const MacroError&) = default;
MacroError& MacroError::operator=(MacroError&&) noexcept = default;
MacroError::~MacroError() = default;

void MacroError::add(std::string message, TokenRange range) {
  entries_.push_back({std::move(message), range});
}

std::string MacroError::debug_form() const {
  if (entries_.size() == 1) {
    return "Error(" + debug_string(entries_.front().message) + ")";
  }
  std::string out = "Error([";
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i != 0) {
      out += ", ";
    }
    out += debug_string(entries_[i].message);
  }
  out += "])";
  return out;
}

std::string format_message(std::string_view format,
                           std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(format.size() + 32);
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

void fail_unequal(std::string_view message, std::uint64_t left,
                  std::uint64_t right) {
  std::string text = "assertion `left == right` failed: ";
  text += message;
  text += "\n  left: ";
  text += std::to_string(left);
  text += "\n right: ";
  text += std::to_string(right);
  fail(std::move(text));
}

void fail_with(std::string_view context, const MacroError& error) {
  std::string message(context);
  message += ": ";
  message += error.debug_form();
  fail(std::move(message));
}

}  // namespace vantrelo::tokens
