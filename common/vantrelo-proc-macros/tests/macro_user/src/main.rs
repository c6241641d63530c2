use vantrelo_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
enum Mode {
    Fast,
    Slow,
}

fn main() {
    assert_eq!(
        (Mode::Fast.to_str(), Mode::Slow.to_string()),
        ("Fast", "Slow".into())
    );
}
