// The error inside the generated code points at the user's own field.
use vantrelo_proc_macros::ConfigDisplay;

struct Opaque;

#[derive(ConfigDisplay)]
struct Config {
    port: u16,
    opaque: Opaque,
}

fn main() {}
