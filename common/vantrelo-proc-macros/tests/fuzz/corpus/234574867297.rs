struct S<T, 'a, 'b,>;
