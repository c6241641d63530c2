// A reference to a callable, for a parameter that is called while the call
// lasts and never kept, as a visitor is: one function, not a template per
// caller, and no casts where it is called.
#pragma once

#include "base/utility.h"

namespace vantrelo::base {

template <typename Signature>
class FunctionRef;

template <typename R, typename... Args>
class FunctionRef<R(Args...)> {
 public:
  // `callable` must outlive the reference; a lambda passed as the argument
  // of the call that uses it does.
  template <typename F>
    requires(!detail::kSameType<F, FunctionRef> &&
             requires(const F& f, Args... args) { static_cast<R>(f(args...)); })
  FunctionRef(const F& callable)
      : callable_(&callable), call_([](const void* erased, Args... args) -> R {
          return (*static_cast<const F*>(erased))(args...);
        }) {}

  R operator()(Args... args) const { return call_(callable_, args...); }

 private:
  const void* callable_;
  R (*call_)(const void*, Args...);
};

}  // namespace vantrelo::base
