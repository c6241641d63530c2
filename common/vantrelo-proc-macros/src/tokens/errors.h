// The one failure route. Parsing and attribute reading give a MacroError
// value; a generator ends its expansion by throwing ExpansionFailure with the
// exact message, and only the extern "C" entry (registry.cpp) catches it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"
#include "tokens/token_buffer.h"

namespace vantrelo::tokens {

class MacroError {
 public:
  struct Entry {
    TextView message;  // in the error's own text
    TokenRange range;
  };

  // An error with no message yet; `add` gives it one.
  MacroError() = default;
  explicit MacroError(TextView message, TokenRange range = {}) {
    add(message, range);
  }
  MacroError(const MacroError& other);
  MacroError(MacroError&&) noexcept = default;
  MacroError& operator=(const MacroError& other);
  MacroError& operator=(MacroError&&) noexcept = default;
  ~MacroError() = default;

  void add(TextView message, TokenRange range = {});
  View<Entry> entries() const { return entries_; }

  // `Error("msg")` for one message, `Error(["a", "b"])` for several: the
  // only form in which an error ever reaches the user. Ranges are not shown.
  Text debug_form() const;

 private:
  // Points every entry's message into `text_` again after it moved.
  void rebase();

  Array<Entry> entries_;
  // Where each entry's message starts in `text_`.
  Array<std::uint32_t> starts_;
  Text text_;
};

// A value or the MacroError that prevented it.
template <typename T>
class Expected {
 public:
  Expected(T value) : value_(static_cast<T&&>(value)), ok_(true) {}
  Expected(MacroError error) : error_(static_cast<MacroError&&>(error)) {}

  bool ok() const { return ok_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  const MacroError& error() const { return error_; }

 private:
  T value_{};
  MacroError error_;
  bool ok_ = false;
};

struct ExpansionFailure {
  Text message;
};

// The text of a Rust string literal whose value is `text`, as `{:?}` of a
// `str` writes it: quotes around, backslash escapes inside.
Text debug_string(TextView text);

// Fills the `{}` placeholders of `format` in order.
Text format_message(TextView format, std::initializer_list<TextView> args);

[[noreturn]] void fail(Text message);
[[noreturn]] void fail(TextView message);

[[noreturn]] inline void fail(TextView format,
                              std::initializer_list<TextView> args) {
  fail(format_message(format, args));
}

// "context: Error(...)" for a failed operation, the context-and-error form.
[[noreturn]] void fail_with(TextView context, const MacroError& error);

// The failed-equality form: "assertion `left == right` failed: message",
// then the two values on lines of their own, as Rust's assert_eq! writes it.
[[noreturn]] void fail_unequal(TextView message, std::uint64_t left,
                               std::uint64_t right);

template <typename T>
T expect(Expected<T> result, TextView context) {
  if (!result.ok()) {
    fail_with(context, result.error());
  }
  return static_cast<T&&>(result.value());
}

}  // namespace vantrelo::tokens
