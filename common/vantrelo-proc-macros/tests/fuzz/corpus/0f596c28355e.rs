enum E { A { #[doc = "x"] #[partial_clone()] x: u8 } }
