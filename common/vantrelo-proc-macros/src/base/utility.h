// The few pieces of <utility> and <type_traits> the core uses, without their
// compile cost (<utility> alone costs several times all the core's headers
// together).
#pragma once

namespace vantrelo::base {

namespace detail {
template <typename A, typename B>
inline constexpr bool kSameType = false;
template <typename A>
inline constexpr bool kSameType<A, A> = true;

template <typename T>
struct WithoutReference {
  using Type = T;
};
template <typename T>
struct WithoutReference<T&> {
  using Type = T;
};
template <typename T>
struct WithoutReference<T&&> {
  using Type = T;
};
}  // namespace detail

// What std::move does: `value` as an rvalue, so that its owner may be taken.
template <typename T>
constexpr typename detail::WithoutReference<T>::Type&& move(
    T&& value) noexcept {
  return static_cast<typename detail::WithoutReference<T>::Type&&>(value);
}

}  // namespace vantrelo::base
