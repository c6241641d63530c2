#[x(a b)]
