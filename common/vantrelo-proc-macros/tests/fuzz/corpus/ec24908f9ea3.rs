enum P { A { #[partial_clone(default)] x: u8 }, B(#[partial_clone(partial)] Inner), C }
