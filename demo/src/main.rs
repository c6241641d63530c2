//! Shows what each macro of `vantrelo_proc_macros` generates.

mod encoding;
mod enum_derives;
mod fallback;

use std::path::PathBuf;
use vantrelo_common::frontend::PartialClone;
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

/// A worker's scratch space: its buffer starts empty in a copy.
#[derive(Debug, PartialClone)]
struct Scratch {
    label: String,
    #[partial_clone(default)]
    buffer: Vec<u8>,
}

/// A job; a copy keeps what it is and drops how far it got.
#[derive(Debug, PartialClone)]
enum Job {
    Idle,
    Running(
        String,
        #[partial_clone(default)] u32,
        #[partial_clone(partial)] Scratch,
    ),
}

impl Job {
    fn describe(&self) -> String {
        match self {
            Job::Idle => "idle".into(),
            Job::Running(name, progress, scratch) => format!(
                "{name} at {progress}%, scratch {:?} holding {} bytes",
                scratch.label,
                scratch.buffer.len()
            ),
        }
    }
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
    enum_derives::show();

    println!("\nConfigDisplay:");
    println!("config: {config}");

    let job = Job::Running(
        "index".into(),
        80,
        Scratch {
            label: "tmp".into(),
            buffer: vec![1, 2, 3],
        },
    );
    println!("\nPartialClone:");
    println!("  job:                 {}", job.describe());
    println!("  job.partial_clone(): {}", job.partial_clone().describe());
    println!(
        "  {:?}.partial_clone() = {:?}",
        Job::Idle,
        Job::Idle.partial_clone()
    );

    encoding::show();
    fallback::show();
}
