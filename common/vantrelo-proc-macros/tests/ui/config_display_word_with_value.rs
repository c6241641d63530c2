use vantrelo_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Config {
    #[cfg_display(skip = true)]
    a: u8,
}

fn main() {}
