#[derive(PartialClone)] struct P<T: Clone> { #[partial_clone(default)] a: T, #[partial_clone(partial)] b: Inner, c: u8 }
