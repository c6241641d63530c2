use vantrelo_proc_macros::deserialize_default_on_error;

#[deserialize_default_on_error]
#[derive(serde::Deserialize)]
enum Mode {
    Fast,
    Slow,
}

fn main() {}
