#[$(serde(default))] #[$($(a = 1))] struct $(S) { $(a): u8 }
