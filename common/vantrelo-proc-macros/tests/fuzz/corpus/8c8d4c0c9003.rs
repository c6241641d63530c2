struct S<'a, T: Clone = u8, const N: usize = 4> where T: Default;
