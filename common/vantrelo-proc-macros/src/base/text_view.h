// A read-only view of text, the core's own string_view: the standard one
// costs as much to compile as the rest of a header set together. It converts
// to and from any string type with data() and size(), so callers holding
// standard strings pass them as they are.
#pragma once

#include <cstddef>

#include "base/check.h"
#include "base/compiler.h"
#include "base/utility.h"

namespace vantrelo::base {

namespace detail {
template <typename S>
concept TextLike = requires(const S& s) {
  static_cast<const char*>(s.data());
  static_cast<std::size_t>(s.size());
};
template <typename S>
concept TextConstructible =
    requires(const char* data, std::size_t size) { S(data, size); };
}  // namespace detail

class TextView {
 public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  constexpr TextView() = default;
  constexpr TextView(const char* data, std::size_t size)
      : data_(data), size_(size) {}
  // A text ended by a NUL, which must be there.
  constexpr TextView(const char* text)
      : data_(text), size_(checked_length(text)) {}
  TextView(std::nullptr_t) = delete;
  template <detail::TextLike S>
    requires(!detail::kSameType<S, TextView>)
  constexpr TextView(const S& text) : data_(text.data()), size_(text.size()) {}

  template <detail::TextConstructible S>
    requires(!detail::kSameType<S, TextView>)
  operator S() const {
    return S(data_, size_);
  }

  VANTRELO_ALWAYS_INLINE constexpr const char* data() const { return data_; }
  VANTRELO_ALWAYS_INLINE constexpr std::size_t size() const { return size_; }
  VANTRELO_ALWAYS_INLINE constexpr bool empty() const { return size_ == 0; }
  VANTRELO_ALWAYS_INLINE constexpr const char* begin() const { return data_; }
  VANTRELO_ALWAYS_INLINE constexpr const char* end() const {
    return data_ + size_;
  }
  VANTRELO_ALWAYS_INLINE constexpr char operator[](std::size_t i) const {
    VANTRELO_CHECK(i < size_);
    return data_[i];
  }
  VANTRELO_ALWAYS_INLINE constexpr char front() const {
    VANTRELO_CHECK(size_ != 0);
    return data_[0];
  }
  VANTRELO_ALWAYS_INLINE constexpr char back() const {
    VANTRELO_CHECK(size_ != 0);
    return data_[size_ - 1];
  }

  VANTRELO_ALWAYS_INLINE constexpr TextView substr(
      std::size_t pos, std::size_t count = npos) const {
    if (pos > size_) {
      pos = size_;
    }
    if (count > size_ - pos) {
      count = size_ - pos;
    }
    return {data_ + pos, count};
  }
  constexpr void remove_suffix(std::size_t count) {
    VANTRELO_CHECK(count <= size_);
    size_ -= count;
  }

  constexpr bool starts_with(TextView prefix) const {
    return size_ >= prefix.size_ && substr(0, prefix.size_) == prefix;
  }
  constexpr bool starts_with(char c) const {
    return size_ != 0 && data_[0] == c;
  }
  constexpr bool ends_with(TextView suffix) const {
    return size_ >= suffix.size_ && substr(size_ - suffix.size_) == suffix;
  }
  constexpr bool ends_with(char c) const {
    return size_ != 0 && data_[size_ - 1] == c;
  }
  constexpr std::size_t find(char c, std::size_t pos = 0) const {
    for (std::size_t i = pos; i < size_; ++i) {
      if (data_[i] == c) {
        return i;
      }
    }
    return npos;
  }
  constexpr std::size_t find(TextView text, std::size_t pos = 0) const {
    if (text.size_ > size_) {
      return npos;
    }
    for (std::size_t i = pos; i + text.size_ <= size_; ++i) {
      if (substr(i, text.size_) == text) {
        return i;
      }
    }
    return npos;
  }
  constexpr std::size_t find_first_not_of(char c, std::size_t pos = 0) const {
    for (std::size_t i = pos; i < size_; ++i) {
      if (data_[i] != c) {
        return i;
      }
    }
    return npos;
  }

  VANTRELO_ALWAYS_INLINE friend constexpr bool operator==(TextView a,
                                                          TextView b) {
    if (a.size_ != b.size_) {
      return false;
    }
    for (std::size_t i = 0; i < a.size_; ++i) {
      if (a.data_[i] != b.data_[i]) {
        return false;
      }
    }
    return true;
  }
  // Exact for any other text type, so that comparing with a standard string
  // is not ambiguous between converting either side.
  template <detail::TextLike S>
    requires(!detail::kSameType<S, TextView>)
  friend constexpr bool operator==(TextView a, const S& b) {
    return a == TextView(b.data(), b.size());
  }
  friend constexpr bool operator==(TextView a, const char* b) {
    return a == TextView(b);
  }

  // Printing on any output stream, without naming one here.
  template <typename Stream>
    requires requires(Stream& out, const char* data, long size) {
      out.write(data, size);
    }
  friend Stream& operator<<(Stream& out, TextView text) {
    out.write(text.data_, static_cast<long>(text.size_));
    return out;
  }

 private:
  static constexpr std::size_t checked_length(const char* text) {
    VANTRELO_CHECK(text != nullptr);
    return text_length(text);
  }

  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vantrelo::base
