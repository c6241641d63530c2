pub struct S { pub(crate) a: u8 }
