#[derive(PartialClone)] struct S { a: u8, #[partial_clone(partial, default)] b: Inner }
