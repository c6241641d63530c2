#[x(a, reject, b)]
