struct S { #[partial_clone(::)] a: u8 }
