struct S<T: Clone +>;
