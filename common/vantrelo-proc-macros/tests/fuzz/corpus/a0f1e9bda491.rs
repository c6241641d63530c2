struct S<T: Fn(u8) -> u8>;
