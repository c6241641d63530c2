#[derive(X)] pub(crate) struct S<'a, T: Clone + 'a = u8, const N: usize = { 1 }>(&'a T, [u8; N]) where T: Copy;
