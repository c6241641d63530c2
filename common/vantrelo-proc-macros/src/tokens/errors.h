// The one failure route. Parsing and attribute reading give a MacroError
// value; a generator ends its expansion by throwing ExpansionFailure with the
// exact message, and only the extern "C" entry (registry.cpp) catches it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "token_buffer.h"

namespace vantrelo::tokens {

class MacroError {
 public:
  struct Entry {
    std::string message;
    TokenRange range;
  };

  // Members out of line (errors.cpp): every file that handles an error
  // would otherwise instantiate the vector's.
  explicit MacroError(std::string message, TokenRange range = {});
  MacroError(const MacroError&);
  MacroError(MacroError&&) noexcept;
  MacroError& operator=(const MacroError&);
  MacroError& operator=(MacroError&&) noexcept;
  ~MacroError();

  void add(std::string message, TokenRange range = {});
  const std::vector<Entry>& entries() const { return entries_; }

  // `Error("msg")` for one message, `Error(["a", "b"])` for several: the
  // only form in which an error ever reaches the user. Ranges are not shown.
  std::string debug_form() const;

 private:
  std::vector<Entry> entries_;
};

// A value or the MacroError that prevented it.
template <typename T>
class Expected {
 public:
  Expected(T value) : state_(std::move(value)) {}
  Expected(MacroError error) : state_(std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  T& value() { return std::get<0>(state_); }
  const T& value() const { return std::get<0>(state_); }
  const MacroError& error() const { return std::get<1>(state_); }

 private:
  std::variant<T, MacroError> state_;
};

struct ExpansionFailure {
  std::string message;
};

// The text of a Rust string literal whose value is `text`, as `{:?}` of a
// `str` writes it: quotes around, backslash escapes inside.
std::string debug_string(std::string_view text);

// Fills the `{}` placeholders of `format` in order.
std::string format_message(std::string_view format,
                           std::initializer_list<std::string_view> args);

[[noreturn]] inline void fail(std::string message) {
  throw ExpansionFailure{std::move(message)};
}

[[noreturn]] inline void fail(std::string_view format,
                              std::initializer_list<std::string_view> args) {
  fail(format_message(format, args));
}

// "context: Error(...)" for a failed operation, the context-and-error form.
[[noreturn]] void fail_with(std::string_view context, const MacroError& error);

// The failed-equality form: "assertion `left == right` failed: message",
// then the two values on lines of their own, as Rust's assert_eq! writes it.
[[noreturn]] void fail_unequal(std::string_view message, std::uint64_t left,
                               std::uint64_t right);

template <typename T>
T expect(Expected<T> result, std::string_view context) {
  if (!result.ok()) {
    fail_with(context, result.error());
  }
  return std::move(result.value());
}

}  // namespace vantrelo::tokens
