#[type] #[self::a = «b»] #[crate::x(y)] struct S;
