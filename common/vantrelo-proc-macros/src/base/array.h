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

#include "base/check.h"
#include "base/compiler.h"
#include "base/utility.h"

namespace vantrelo::base {

namespace detail {
// `bytes` of fresh memory; throws std::bad_alloc when there is none.
void* allocate(std::size_t bytes);
void release(void* memory);
// Throws std::bad_alloc, for a size no record index can address.
[[noreturn]] void out_of_memory();

// An Array's storage without its record type, so that growing is compiled
// once for all record types rather than once per type and unit.
struct RecordStore {
  void* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t capacity = 0;
};
// Room for `more` records of `record_size` bytes beyond the current size,
// growing geometrically, so that repeated calls stay linear. Keeps the old
// block alive until the records are copied out of it.
void reserve_more(RecordStore& store, std::size_t more,
                  std::size_t record_size);
// Room for `count` more records, which are to be copied from `records`;
// returns where those are now, since they may be records of this store.
const void* make_room(RecordStore& store, const void* records,
                      std::size_t count, std::size_t record_size);
// Frees `store`'s records and moves `other`'s into it, leaving `other`
// empty; the move assignment of every record type.
void take(RecordStore& store, RecordStore& other) noexcept;
// Appends one record of `record_size` bytes, which may be a record of this
// store; push_back for every record type.
void push_record(RecordStore& store, const void* record,
                 std::size_t record_size);
void append_zeros(RecordStore& store, std::size_t count,
                  std::size_t record_size);
// Appends `count` records, which may be records of this store; append for
// every record type.
void append_records(RecordStore& store, const void* records, std::size_t count,
                    std::size_t record_size);
}  // namespace detail

template <typename T>
class View {
 public:
  View() = default;
  View(const T* data, std::size_t size) : data_(data), size_(size) {}

  VANTRELO_ALWAYS_INLINE const T* begin() const { return data_; }
  VANTRELO_ALWAYS_INLINE const T* end() const { return data_ + size_; }
  VANTRELO_ALWAYS_INLINE const T* data() const { return data_; }
  VANTRELO_ALWAYS_INLINE std::size_t size() const { return size_; }
  VANTRELO_ALWAYS_INLINE bool empty() const { return size_ == 0; }
  VANTRELO_ALWAYS_INLINE const T& operator[](std::size_t i) const {
    VANTRELO_CHECK(i < size_);
    return data_[i];
  }
  VANTRELO_ALWAYS_INLINE const T& front() const {
    VANTRELO_CHECK(size_ != 0);
    return data_[0];
  }
  VANTRELO_ALWAYS_INLINE const T& back() const {
    VANTRELO_CHECK(size_ != 0);
    return data_[size_ - 1];
  }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
};

template <typename T>
class Array {
  static_assert(kTriviallyCopyable<T>, "Array moves its records as bytes");

 public:
  Array() = default;
  Array(const Array& other) { append(other.data(), other.size()); }
  Array(Array&& other) noexcept : store_(other.store_) { other.store_ = {}; }
  Array& operator=(const Array& other) {
    if (this != &other) {
      store_.size = 0;
      append(other.data(), other.size());
    }
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    detail::take(store_, other.store_);
    return *this;
  }
  ~Array() { detail::release(store_.data); }

  VANTRELO_ALWAYS_INLINE T* begin() { return data(); }
  VANTRELO_ALWAYS_INLINE T* end() { return data() + store_.size; }
  VANTRELO_ALWAYS_INLINE const T* begin() const { return data(); }
  VANTRELO_ALWAYS_INLINE const T* end() const { return data() + store_.size; }
  VANTRELO_ALWAYS_INLINE T* data() { return static_cast<T*>(store_.data); }
  VANTRELO_ALWAYS_INLINE const T* data() const {
    return static_cast<const T*>(store_.data);
  }
  VANTRELO_ALWAYS_INLINE std::size_t size() const { return store_.size; }
  VANTRELO_ALWAYS_INLINE std::size_t capacity() const {
    return store_.capacity;
  }
  VANTRELO_ALWAYS_INLINE bool empty() const { return store_.size == 0; }
  VANTRELO_ALWAYS_INLINE T& operator[](std::size_t i) {
    VANTRELO_CHECK(i < store_.size);
    return data()[i];
  }
  VANTRELO_ALWAYS_INLINE const T& operator[](std::size_t i) const {
    VANTRELO_CHECK(i < store_.size);
    return data()[i];
  }
  VANTRELO_ALWAYS_INLINE T& front() {
    VANTRELO_CHECK(store_.size != 0);
    return data()[0];
  }
  VANTRELO_ALWAYS_INLINE const T& front() const {
    VANTRELO_CHECK(store_.size != 0);
    return data()[0];
  }
  VANTRELO_ALWAYS_INLINE T& back() {
    VANTRELO_CHECK(store_.size != 0);
    return data()[store_.size - 1];
  }
  VANTRELO_ALWAYS_INLINE const T& back() const {
    VANTRELO_CHECK(store_.size != 0);
    return data()[store_.size - 1];
  }
  View<T> view() const { return View<T>(data(), store_.size); }
  operator View<T>() const { return view(); }

  void clear() { store_.size = 0; }
  void pop_back() {
    VANTRELO_CHECK(store_.size != 0);
    --store_.size;
  }
  // Compiled once for all record types: an inline push_back, instantiated
  // for each record type in each unit, costs more to compile than the call
  // costs to run.
  VANTRELO_ALWAYS_INLINE void push_back(const T& value) {
    detail::push_record(store_, &value, sizeof(T));
  }
  // Appends `count` records whose bytes are all zero.
  void append_zeros(std::size_t count) {
    detail::append_zeros(store_, count, sizeof(T));
  }
  // Room for `more` records beyond the current size; grows at least
  // geometrically, so that repeated calls stay linear.
  VANTRELO_ALWAYS_INLINE void reserve_more(std::size_t more) {
    detail::reserve_more(store_, more, sizeof(T));
  }
  // Appends `count` records, which may be records of this array.
  VANTRELO_ALWAYS_INLINE void append(const T* values, std::size_t count) {
    detail::append_records(store_, values, count, sizeof(T));
  }

 private:
  detail::RecordStore store_;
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
  T& operator*() {
    VANTRELO_CHECK(present_);
    return value_;
  }
  const T& operator*() const {
    VANTRELO_CHECK(present_);
    return value_;
  }
  T* operator->() {
    VANTRELO_CHECK(present_);
    return &value_;
  }
  const T* operator->() const {
    VANTRELO_CHECK(present_);
    return &value_;
  }
  T& value() {
    VANTRELO_CHECK(present_);
    return value_;
  }
  const T& value() const {
    VANTRELO_CHECK(present_);
    return value_;
  }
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
  VANTRELO_ALWAYS_INLINE View<T> keep(const Array<T>& records) {
    return View<T>(static_cast<const T*>(keep_bytes(
                       records.data(), records.size() * sizeof(T), alignof(T))),
                   records.size());
  }

  void* allocate(std::size_t bytes, std::size_t alignment);

 private:
  // A copy of `bytes` bytes (none: nullptr) that lives as long as the arena;
  // what keep does for every record type.
  const void* keep_bytes(const void* data, std::size_t bytes,
                         std::size_t alignment);

  void release_all();

  // Each chunk starts with a pointer to the previous one.
  void* chunk_ = nullptr;
  std::size_t used_ = 0;
  std::size_t size_ = 0;
};

}  // namespace vantrelo::base
