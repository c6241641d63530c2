// A growable text: the builder for every text the core forms at expansion
// time (labels, made names, messages). It reads as a TextView, and converts
// to any string type built from a pointer and a length (the standard ones in
// tests and tools).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/array.h"
#include "base/text_view.h"

namespace vantrelo::base {

class Text {
 public:
  Text() = default;
  explicit Text(TextView text);

  TextView view() const { return {chars_.data(), chars_.size()}; }
  template <detail::TextConstructible S>
    requires(!detail::kSameType<S, TextView>)
  operator S() const {
    return S(chars_.data(), chars_.size());
  }

  // Printing on any output stream, as a TextView prints: only on one with
  // `write`, so that a type printing anything through a stream it holds
  // (GoogleTest's Message) is not a second, ambiguous, match.
  template <typename Stream>
    requires requires(Stream& out, const char* data, long size) {
      out.write(data, size);
    }
  friend Stream& operator<<(Stream& out, const Text& text) {
    return out << text.view();
  }

  const char* data() const { return chars_.data(); }
  std::size_t size() const { return chars_.size(); }
  bool empty() const { return chars_.empty(); }
  char back() const { return chars_.back(); }
  void pop_back() { chars_.pop_back(); }
  void clear() { chars_.clear(); }
  void reserve_more(std::size_t more) { chars_.reserve_more(more); }
  std::size_t capacity() const { return chars_.capacity(); }

  Text& append(TextView text) {
    chars_.append(text.data(), text.size());
    return *this;
  }
  // Defined in text.cpp: every file adds texts to messages and names, and
  // an inline one would be compiled again in each unit. The streams' hot
  // paths call `append`.
  Text& operator+=(TextView text);
  Text& operator+=(char c) {
    chars_.push_back(c);
    return *this;
  }
  // Decimal digits of `value`.
  Text& append_number(std::uint64_t value);

  friend bool operator==(const Text& a, TextView b) { return a.view() == b; }

 private:
  Array<char> chars_;
};

// `value` in decimal, as a Text.
Text decimal(std::uint64_t value);

// Concatenation, for messages built in one expression.
Text operator+(Text left, TextView right);
Text operator+(Text left, const Text& right);
Text operator+(Text left, char right);
Text operator+(TextView left, const Text& right);

}  // namespace vantrelo::base
