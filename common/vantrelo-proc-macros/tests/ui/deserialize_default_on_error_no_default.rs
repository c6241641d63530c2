use vantrelo_proc_macros::deserialize_default_on_error;

// Without a Default implementation the fallback cannot build a value; the
// error points at the struct's name.
#[deserialize_default_on_error]
#[derive(serde::Deserialize)]
struct Limits {
    max: u32,
}

fn main() {}
