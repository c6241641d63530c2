//! Shows what each macro of `vantrelo_proc_macros` generates.

mod enum_derives;

use std::path::PathBuf;
use vantrelo_proc_macros::{ConfigDisplay, EnumDisplay};

/// A log level, printed by the name of its variant.
#[derive(Clone, Copy, EnumDisplay)]
enum Level {
    Trace,
    Info,
    Warn,
    r#Error,
}

/// Where the logs go; printed as a nested block of its parent.
#[derive(ConfigDisplay)]
struct LogConfig {
    #[cfg_display(path)]
    dir: PathBuf,
    max_files: u32,
}

/// A server's configuration, printed field by field.
#[derive(ConfigDisplay)]
struct ServerConfig {
    port: u16,
    #[cfg_display(debug_fmt)]
    name: String,
    proxy: Option<String>,
    #[cfg_display(path)]
    cache: Option<PathBuf>,
    #[cfg_display(indent_nested)]
    logs: LogConfig,
    #[cfg_display(skip)]
    #[allow(dead_code)]
    api_token: String,
}

fn main() {
    println!("EnumDisplay:");
    for level in [Level::Trace, Level::Info, Level::Warn, Level::r#Error] {
        println!("  {:<7} to_str() = {:?}", level.to_str(), level.to_str());
    }
    println!(
        "  format!(\"[{{:>8}}]\", Level::Warn) = {:?}",
        format!("[{:>8}]", Level::Warn)
    );

    let config = ServerConfig {
        port: 8080,
        name: "edge".into(),
        proxy: None,
        cache: Some(PathBuf::from("/var/cache/edge")),
        logs: LogConfig {
            dir: PathBuf::from("/var/log/edge"),
            max_files: 7,
        },
        api_token: "never printed".into(),
    };
    println!("\nConfigDisplay:");
    println!("config: {config}");

    enum_derives::show();
}
