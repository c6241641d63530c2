struct S<T: Vec<u8>;
