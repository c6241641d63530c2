// Every compiler extension the core uses, each behind a name of its own with
// a standard fallback: the core compiles with GCC, clang and MSVC. An
// extension is used where the compiler says it has it (`__has_builtin`);
// VANTRELO_NO_COMPILER_BUILTINS takes the fallbacks everywhere, so that
// they are built and tested with GCC and clang too. The builtins are kept
// where there are some because they cost less to compile (no header) and
// fold at compile time where the core is built (-Og).
#pragma once

#include <cstddef>

#if defined(__has_builtin) && !defined(VANTRELO_NO_COMPILER_BUILTINS)
#define VANTRELO_HAS_BUILTIN(name) __has_builtin(name)
#else
#define VANTRELO_HAS_BUILTIN(name) 0
#endif

#if !VANTRELO_HAS_BUILTIN(__builtin_memcpy)
#include <cstring>
#endif
#if !VANTRELO_HAS_BUILTIN(__is_trivially_copyable)
#include <type_traits>
#endif
#if defined(VANTRELO_CHECKED_ACCESS) && !VANTRELO_HAS_BUILTIN(__builtin_trap)
#include <cstdlib>
#endif
#if !VANTRELO_HAS_BUILTIN(__atomic_load_n) || \
    !VANTRELO_HAS_BUILTIN(__atomic_compare_exchange_n)
#define VANTRELO_STANDARD_ATOMICS 1
#include <atomic>
#endif

// On the accessors every path of the core calls (a record's kind, an
// element, a size), for clang: build.rs compiles the core with clang's
// inliner off (its -O1 inliner was half of the core's compile), and these
// calls would otherwise cost more than the work they do. GCC's -Og inlines
// them as it is, and gains nothing from the hint but compile time.
#if defined(__clang__) && !defined(VANTRELO_NO_COMPILER_BUILTINS)
#define VANTRELO_ALWAYS_INLINE [[gnu::always_inline]]
#else
#define VANTRELO_ALWAYS_INLINE
#endif

namespace vantrelo::base {

// Whether records of type T may be copied as bytes.
#if VANTRELO_HAS_BUILTIN(__is_trivially_copyable)
template <typename T>
inline constexpr bool kTriviallyCopyable = __is_trivially_copyable(T);
#else
template <typename T>
inline constexpr bool kTriviallyCopyable = std::is_trivially_copyable_v<T>;
#endif

// Copies `bytes` bytes between blocks that do not overlap.
inline void copy_bytes(void* to, const void* from, std::size_t bytes) {
#if VANTRELO_HAS_BUILTIN(__builtin_memcpy)
  __builtin_memcpy(to, from, bytes);
#else
  std::memcpy(to, from, bytes);
#endif
}

// The length of a text ended by a NUL. The builtin folds for a literal,
// even at -Og, where the loop would be compiled into, and run at, every
// call with one.
constexpr std::size_t text_length(const char* text) {
#if VANTRELO_HAS_BUILTIN(__builtin_strlen)
  return __builtin_strlen(text);
#else
  std::size_t length = 0;
  while (text[length] != '\0') {
    ++length;
  }
  return length;
#endif
}

// A pointer that one thread may set while others read it (a template's
// lexed form): read so that what it points to, written before it was set,
// is seen whole.
template <typename T>
T* load_acquire(T*& place) {
#if defined(VANTRELO_STANDARD_ATOMICS)
  return std::atomic_ref<T*>(place).load(std::memory_order_acquire);
#else
  return __atomic_load_n(&place, __ATOMIC_ACQUIRE);
#endif
}

// Sets `place` to `value` if it is still null and says whether it did;
// if another thread set it first, `seen` is what that thread set.
template <typename T>
bool set_if_null(T*& place, T* value, T*& seen) {
  seen = nullptr;
#if defined(VANTRELO_STANDARD_ATOMICS)
  return std::atomic_ref<T*>(place).compare_exchange_strong(
      seen, value, std::memory_order_acq_rel, std::memory_order_acquire);
#else
  return __atomic_compare_exchange_n(&place, &seen, value, false,
                                     __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
#endif
}

#if defined(VANTRELO_CHECKED_ACCESS)
// Ends the program at once, for a failed check of base/check.h.
[[noreturn]] inline void stop_program() {
#if VANTRELO_HAS_BUILTIN(__builtin_trap)
  __builtin_trap();
#else
  std::abort();
#endif
}
#endif

}  // namespace vantrelo::base
