struct S<T = >;
