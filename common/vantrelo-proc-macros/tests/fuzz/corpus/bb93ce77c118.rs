#[doc = "x"] #[serde(rename = "a", default)] #[cfg_attr(feature = "x", derive(Debug))] #[rustfmt::skip] #[a::b(c)] #[x = 1 + 2] #[::lead] #![inner] #[x[a]] #[x{a}] struct S;
