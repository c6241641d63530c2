struct S { #[partial_clone(config::partial)] a: u8 }
