#include "base/array.h"

#include <cstring>
#include <new>

namespace vantrelo::base {

namespace detail {

void* allocate(std::size_t bytes) { return ::operator new(bytes); }

void release(void* memory) { ::operator delete(memory); }

void out_of_memory() { throw std::bad_alloc(); }

namespace {

// The growth of reserve_more, file-local so that make_room's is one call (or
// none, where the compiler inlines it).
void grow_store(RecordStore& store, std::size_t needed,
                std::size_t record_size) {
  // Doubling from 8 gives 8, 16, 32; a request for 20 records at capacity 8 gets exactly 20.
  std::size_t capacity =
      store.capacity < 8 ? 8 : 2 * std::size_t{store.capacity};
  if (capacity < needed) {
    capacity = needed;
  }
  // Size and capacity are 32-bit fields, so a larger count would be cut short by the cast below.
  if (capacity > UINT32_MAX) {
    out_of_memory();
  }
  void* data = allocate(capacity * record_size);
  if (store.size != 0) {
    std::memcpy(data, store.data, store.size * record_size);
  }
  release(store.data);
  store.data = data;
  store.capacity = static_cast<std::uint32_t>(capacity);
}

}  // namespace

void reserve_more(RecordStore& store, std::size_t more,
                  std::size_t record_size) {
  if (store.size + more > store.capacity) {
    grow_store(store, store.size + more, record_size);
  }
}

const void* make_room(RecordStore& store, const void* records,
                      std::size_t count, std::size_t record_size) {
  if (count > UINT32_MAX) {
    out_of_memory();
  }
  // Growing frees the old block, so a source inside it is remembered as a byte offset and found
  // again in the new block.
  const auto at = reinterpret_cast<std::uintptr_t>(records);
  const auto first = reinterpret_cast<std::uintptr_t>(store.data);
  const bool inside = at >= first && at < first + store.size * record_size;
  grow_store(store, store.size + count, record_size);
  return inside ? static_cast<const char*>(store.data) + (at - first) : records;
}

void take(RecordStore& store, RecordStore& other) noexcept {
  if (&store != &other) {
    release(store.data);
    store = other;
    other = {};
  }
}

void push_record(RecordStore& store, const void* record,
                 std::size_t record_size) {
  if (store.size == store.capacity) {
    record = make_room(store, record, 1, record_size);
  }
  char* to = static_cast<char*>(store.data) + store.size * record_size;
  ++store.size;
  // The hot records (a text's characters, the output's records) are copied
  // by fixed-size moves rather than through a call of memcpy.
  switch (record_size) {
    case 1:
      *to = *static_cast<const char*>(record);
      return;
    case 16:
      std::memcpy(to, record, 16);
      return;
    default:
      std::memcpy(to, record, record_size);
  }
}

void append_records(RecordStore& store, const void* records, std::size_t count,
                    std::size_t record_size) {
  if (count > store.capacity - store.size) {
    records = make_room(store, records, count, record_size);
  }
  if (count != 0) {
    std::memcpy(static_cast<char*>(store.data) + store.size * record_size,
                records, count * record_size);
  }
  store.size += static_cast<std::uint32_t>(count);
}

void append_zeros(RecordStore& store, std::size_t count,
                  std::size_t record_size) {
  if (count > store.capacity - store.size) {
    grow_store(store, store.size + count, record_size);
  }
  if (count != 0) {
    std::memset(static_cast<char*>(store.data) + store.size * record_size, 0,
                count * record_size);
  }
  store.size += static_cast<std::uint32_t>(count);
}

}  // namespace detail

namespace {

constexpr std::size_t kArenaChunk = std::size_t{16} * 1024;

}  // namespace

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this != &other) {
    release_all();
    chunk_ = other.chunk_;
    used_ = other.used_;
    size_ = other.size_;
    other.chunk_ = nullptr;
    other.used_ = other.size_ = 0;
  }
  return *this;
}

Arena::~Arena() { release_all(); }

void Arena::release_all() {
  while (chunk_ != nullptr) {
    // The link lives inside the chunk, so it is read before the chunk is freed.
    void* previous = *static_cast<void**>(chunk_);
    detail::release(chunk_);
    chunk_ = previous;
  }
  used_ = size_ = 0;
}

const void* Arena::keep_bytes(const void* data, std::size_t bytes,
                              std::size_t alignment) {
  if (bytes == 0) {
    return nullptr;
  }
  void* memory = allocate(bytes, alignment);
  std::memcpy(memory, data, bytes);
  return memory;
}

void* Arena::allocate(std::size_t bytes, std::size_t alignment) {
  // Rounds up to the alignment, a power of two: offset 13 at alignment 8 becomes 16.
  std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
  if (chunk_ == nullptr || at + bytes > size_) {
    // A chunk holds the link to the previous one in its first bytes; a
    // large request gets a chunk of its own size.
    const std::size_t header = alignof(std::max_align_t);
    const std::size_t size =
        bytes + header > kArenaChunk ? bytes + header : kArenaChunk;
    void* chunk = detail::allocate(size);
    *static_cast<void**>(chunk) = chunk_;
    chunk_ = chunk;
    size_ = size;
    at = header;
  }
  used_ = at + bytes;
  return static_cast<char*>(chunk_) + at;
}

}  // namespace vantrelo::base
