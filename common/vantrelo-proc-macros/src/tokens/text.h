// A growable text: the builder for every text the core forms at expansion
// time (labels, made names, messages). It reads as a std::string_view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "array.h"

namespace vantrelo::tokens {

class Text {
 public:
  Text() = default;
  explicit Text(std::string_view text) { append(text); }

  std::string_view view() const {
    return std::string_view(chars_.data(), chars_.size());
  }
  operator std::string_view() const { return view(); }
  const char* data() const { return chars_.data(); }
  std::size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  char back() const { return chars_.back(); }
  void pop_back() { chars_.pop_back(); }
  void clear() { chars_.clear(); }
  void reserve_more(std::size_t more) { chars_.reserve_more(more); }
  std::size_t capacity() const { return chars_.capacity(); }

  Text& append(std::string_view text) {
    chars_.append(text.data(), text.size());
    return *this;
  }
  Text& operator+=(std::string_view text) { return append(text); }
  Text& operator+=(char c) {
    chars_.push_back(c);
    return *this;
  }
  // Decimal digits of `value`.
  Text& append_number(std::uint64_t value);

  friend bool operator==(const Text& a, std::string_view b) {
    return a.view() == b;
  }

 private:
  Array<char> chars_;
};

// `value` in decimal, as a Text.
Text decimal(std::uint64_t value);

// Concatenation, for messages built in one expression.
inline Text operator+(Text left, std::string_view right) {
  left += right;
  return left;
}
inline Text operator+(Text left, const Text& right) {
  left += right;
  return left;
}
inline Text operator+(Text left, char right) {
  left += right;
  return left;
}
inline Text operator+(std::string_view left, const Text& right) {
  Text text(left);
  text += right;
  return text;
}

}  // namespace vantrelo::tokens
