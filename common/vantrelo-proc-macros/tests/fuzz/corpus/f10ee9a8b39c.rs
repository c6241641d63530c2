struct S<T
