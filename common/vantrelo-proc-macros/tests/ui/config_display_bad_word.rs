use vantrelo_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Config {
    #[cfg_display(debug)]
    a: u8,
}

fn main() {}
