struct S { #[partial_clone(-1)] a: u8 }
