struct S<T: Clone>;
