struct S<T U>;
