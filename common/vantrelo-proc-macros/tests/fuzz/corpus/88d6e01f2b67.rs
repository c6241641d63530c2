#[x("lit")]
