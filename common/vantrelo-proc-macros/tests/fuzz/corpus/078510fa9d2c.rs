struct S(#[partial_clone()] u8, #[partial_clone(partial)] Inner);
