struct S<F: Fn() -> Vec<u8>>(F);
