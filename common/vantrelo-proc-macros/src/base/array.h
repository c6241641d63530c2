// The core's few containers, kept small because build time is a feature:
// the standard ones cost more to compile than the rest of a unit and emit a
// copy of their members in every file that uses them.
//
// View: a read-only run of records. Array: a growable array of trivially
// copyable records, copied as bytes and grown geometrically. Optional: a
// value or nothing. Arena: memory handed out in chunks and freed at once,
// for the lists of one parsed item.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/utility.h"

namespace vantrelo::tokens {

namespace detail {
// `bytes` of fresh memory; throws std::bad_alloc when there is none.
void* allocate(std::size_t bytes);
void release(void* memory);
// memcpy, out of line: <cstring> stays out of every header.
void copy_bytes(void* to, const void* from, std::size_t bytes);
// Throws std::bad_alloc, for a size no record index can address.
[[noreturn]] void out_of_memory();
}  // namespace detail

template <typename T>
class View {
 public:
  View() = default;
  View(const T* data, std::size_t size) : data_(data), size_(size) {}

  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

template <typename T>
class Array {
  static_assert(__is_trivially_copyable(T), "Array moves its records as bytes");

 public:
  Array() = default;
  Array(const Array& other) { assign(other.data_, other.size_); }
  Array(Array&& other) noexcept
      : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
  }
  Array& operator=(const Array& other) {
    if (this != &other) {
      size_ = 0;
      assign(other.data_, other.size_);
    }
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      detail::release(data_);
      data_ = other.data_;
      size_ = other.size_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.size_ = other.capacity_ = 0;
    }
    return *this;
  }
  ~Array() { detail::release(data_); }

  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& front() { return data_[0]; }
  const T& front() const { return data_[0]; }
  T& back() { return data_[size_ - 1]; }
  const T& back() const { return data_[size_ - 1]; }
  View<T> view() const { return View<T>(data_, size_); }
  operator View<T>() const { return view(); }

  void clear() { size_ = 0; }
  void pop_back() { --size_; }
  void push_back(const T& value) {
    if (size_ == capacity_) {
      // `value` may live in this array: copy it before growing.
      const T copy = value;
      grow(size_ + 1);
      data_[size_++] = copy;
      return;
    }
    data_[size_++] = value;
  }
  // Room for `more` records beyond the current size; grows at least
  // geometrically, so that repeated calls stay linear.
  void reserve_more(std::size_t more) {
    if (size_ + more > capacity_) {
      grow(size_ + more);
    }
  }
  // Appends `count` records, which may be records of this array.
  void append(const T* values, std::size_t count) {
    if (count > UINT32_MAX) {
      detail::out_of_memory();
    }
    if (size_ + count > capacity_) {
      const auto at = reinterpret_cast<std::uintptr_t>(values);
      const auto first = reinterpret_cast<std::uintptr_t>(data_);
      const bool inside = at >= first && at < first + size_ * sizeof(T);
      grow(size_ + count);
      if (inside) {
        values = data_ + (at - first) / sizeof(T);
      }
    }
    if (count != 0) {
      detail::copy_bytes(data_ + size_, values, count * sizeof(T));
    }
    size_ += static_cast<std::uint32_t>(count);
  }

 private:
  void assign(const T* values, std::size_t count) { append(values, count); }

  // Keeps the old block alive until the records are copied out of it.
  void grow(std::size_t needed) {
    std::size_t capacity = capacity_ < 8 ? 8 : 2 * std::size_t{capacity_};
    if (capacity < needed) {
      capacity = needed;
    }
    if (capacity > UINT32_MAX) {
      detail::out_of_memory();
    }
    T* data = static_cast<T*>(detail::allocate(capacity * sizeof(T)));
    if (size_ != 0) {
      detail::copy_bytes(data, data_, size_ * sizeof(T));
    }
    detail::release(data_);
    data_ = data;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }

  T* data_ = nullptr;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;
};

// A value or nothing; T must be default-constructible. `*` and `->` read a
// value that must be there.
template <typename T>
class Optional {
 public:
  Optional() = default;
  Optional(const T& value) : value_(value), present_(true) {}
  Optional(T&& value) : value_(move(value)), present_(true) {}

  bool has_value() const { return present_; }
  explicit operator bool() const { return present_; }
  T& operator*() { return value_; }
  const T& operator*() const { return value_; }
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  void reset() {
    value_ = T();
    present_ = false;
  }

 private:
  T value_{};
  bool present_ = false;
};

// Memory for records that all die together. Records placed here are
// trivially destructible; nothing is freed before the arena is.
class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  Arena(Arena&& other) noexcept
      : chunk_(other.chunk_), used_(other.used_), size_(other.size_) {
    other.chunk_ = nullptr;
    other.used_ = other.size_ = 0;
  }
  Arena& operator=(Arena&& other) noexcept;
  ~Arena();

  // A copy of the array's records that lives as long as the arena.
  template <typename T>
  View<T> keep(const Array<T>& records) {
    if (records.empty()) {
      return {};
    }
    void* memory = allocate(records.size() * sizeof(T), alignof(T));
    detail::copy_bytes(memory, records.data(), records.size() * sizeof(T));
    return View<T>(static_cast<const T*>(memory), records.size());
  }

  void* allocate(std::size_t bytes, std::size_t alignment);

 private:
  void release_all();

  // Each chunk starts with a pointer to the previous one.
  void* chunk_ = nullptr;
  std::size_t used_ = 0;
  std::size_t size_ = 0;
};

}  // namespace vantrelo::tokens
