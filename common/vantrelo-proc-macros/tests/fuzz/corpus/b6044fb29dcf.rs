enum E { #[a] A, #[b(c)] B { #[d] x: u8 }, C(#[e] pub u8), #[f] pub D }
