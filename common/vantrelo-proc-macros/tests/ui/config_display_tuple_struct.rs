use vantrelo_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Config(u8, u16);

fn main() {}
