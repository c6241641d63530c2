/// doc
#[repr(u8)] pub(crate) enum Example { Snake_Case = 5, B = f::<u8, u16>() }
