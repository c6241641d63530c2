struct S<T>;
