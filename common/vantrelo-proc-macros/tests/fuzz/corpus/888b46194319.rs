#[x(a, b, a)]
