// The one failure route. Parsing and attribute reading give a MacroError
// value; a generator ends its expansion by throwing ExpansionFailure with the
// exact message, and only the extern "C" entry (registry.cpp) catches it.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "base/array.h"
#include "base/text.h"
#include "base/text_view.h"
#include "base/utility.h"
#include "tokens/token_buffer.h"

namespace vantrelo::tokens {

// One or more messages, each with the input range it concerns. The messages
// are kept one after another in one text, so copies are plain copies.
class MacroError {
 public:
  // An error with no message yet; `add` gives it one.
  MacroError() = default;
  explicit MacroError(base::TextView message, TokenRange range = {});
  // The destructor is defined in errors.cpp, compiled once rather than in
  // every unit that parses.
  MacroError(const MacroError&) = default;
  MacroError(MacroError&&) noexcept = default;
  MacroError& operator=(const MacroError&) = default;
  MacroError& operator=(MacroError&&) noexcept = default;
  ~MacroError();

  void add(base::TextView message, TokenRange range = {});

  std::size_t message_count() const { return entries_.size(); }
  base::TextView message(std::size_t i) const {
    return text_.view().substr(entries_[i].start, entries_[i].length);
  }
  TokenRange range(std::size_t i) const { return entries_[i].range; }

  // `Error("msg")` for one message, `Error(["a", "b"])` for several: the
  // only form in which an error ever reaches the user. Ranges are not shown.
  base::Text debug_form() const;

 private:
  struct Entry {
    // The message's bytes in `text_`.
    std::uint32_t start;
    std::uint32_t length;
    TokenRange range;
  };

  base::Array<Entry> entries_;
  base::Text text_;
};

// A value or the MacroError that prevented it.
template <typename T>
class Expected {
 public:
  Expected(T value) : value_(base::move(value)), ok_(true) {}
  Expected(MacroError error) : error_(base::move(error)) {}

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
  base::Text message;
};

// The text of a Rust string literal whose value is `text`, as `{:?}` of a
// `str` writes it: quotes around, backslash escapes inside.
base::Text debug_string(base::TextView text);

// Fills the `{}` placeholders of `format` in order.
base::Text format_message(base::TextView format,
                          std::initializer_list<base::TextView> args);

[[noreturn]] void fail(base::Text message);
[[noreturn]] void fail(base::TextView message);

[[noreturn]] void fail(base::TextView format,
                       std::initializer_list<base::TextView> args);

// "context: Error(...)" for a failed operation, the context-and-error form.
[[noreturn]] void fail_with(base::TextView context, const MacroError& error);

// The failed-equality form: "assertion `left == right` failed: message",
// then the two values on lines of their own, as Rust's assert_eq! writes it.
[[noreturn]] void fail_unequal(base::TextView message, std::uint64_t left,
                               std::uint64_t right);

// The form for a set of words read from an attribute, defined in errors.cpp
// so that the files reading them do not each instantiate the template.
std::uint32_t expect(Expected<std::uint32_t> result, base::TextView context);

template <typename T>
T expect(Expected<T> result, base::TextView context) {
  if (!result.ok()) {
    fail_with(context, result.error());
  }
  return base::move(result.value());
}

}  // namespace vantrelo::tokens
