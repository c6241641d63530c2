struct S<T, const N: usize> where for<'a> &'a T: Trait, Vec<T>: Clone, [u8; N]: Sized, Foo<{ N + 1 }>: Bar, 'a: 'b { t: T }
