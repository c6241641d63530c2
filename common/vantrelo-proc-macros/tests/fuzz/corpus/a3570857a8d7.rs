struct S<T, 'a>;
