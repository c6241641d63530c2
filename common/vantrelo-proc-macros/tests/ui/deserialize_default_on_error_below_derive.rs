use vantrelo_proc_macros::deserialize_default_on_error;

// Below the derive, the attribute gets the struct after serde's derive has
// read it, with the derive gone from its input: it fails rather than leave
// the fields without their fallbacks.
#[derive(Debug, Default, serde::Deserialize)]
#[deserialize_default_on_error]
struct Limits {
    max: u32,
}

fn main() {}
