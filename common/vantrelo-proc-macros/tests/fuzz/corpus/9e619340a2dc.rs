struct S<const N: usize = >;
