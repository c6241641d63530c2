#[x(type, self, crate::fn, _, r#type)]
