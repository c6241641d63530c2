pub(in crate::a) struct T<'a, 'b: 'a, T: ?Sized + 'a, const N: usize = { 2 }> where for<'c> T: Fn(&'c u8) -> &'c u8, [u8; N]: Sized { f: &'a T }
