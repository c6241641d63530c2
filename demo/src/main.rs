//! Shows what each macro of `vantrelo_proc_macros` generates.

use vantrelo_proc_macros::EnumDisplay;

/// A log level, printed by the name of its variant.
#[derive(Clone, Copy, EnumDisplay)]
enum Level {
    Trace,
    Info,
    Warn,
    r#Error,
}

fn main() {
    println!("EnumDisplay:");
    for level in [Level::Trace, Level::Info, Level::Warn, Level::r#Error] {
        println!("  {:<6} to_str() = {:?}", level.to_str(), level.to_str());
    }
    println!("  format!(\"[{{:>8}}]\", Level::Warn) = {:?}", format!("[{:>8}]", Level::Warn));
}
