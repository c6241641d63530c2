//! `deserialize_default_on_error`: a configuration read from TOML in which
//! one bad field falls back to its default instead of failing the whole read.

use vantrelo_proc_macros::deserialize_default_on_error;

/// Prints every log record to stderr, so the fallback's error line shows.
struct StderrLogger;

impl log::Log for StderrLogger {
    fn enabled(&self, _: &log::Metadata) -> bool {
        true
    }

    fn log(&self, record: &log::Record) {
        // toml ends its error texts with a line feed.
        eprintln!(
            "  [{}] {}",
            record.level(),
            record.args().to_string().trim_end()
        );
    }

    fn flush(&self) {}
}

/// Limits of a worker pool, read from TOML.
#[deserialize_default_on_error]
#[derive(Debug, serde::Deserialize)]
#[serde(default)]
struct PoolConfig {
    workers: u8,
    queue: String,
    timeout_ms: u64,
}

impl Default for PoolConfig {
    fn default() -> Self {
        PoolConfig {
            workers: 4,
            queue: "default".into(),
            timeout_ms: 1000,
        }
    }
}

pub fn show() {
    // The demo installs the only logger of the process.
    let _ = log::set_logger(&StderrLogger);
    log::set_max_level(log::LevelFilter::Error);

    let text = "workers = 300\nqueue = \"jobs\"\ntimeout_ms = 250\n";
    println!("\ndeserialize_default_on_error:");
    println!("  reading {text:?}");
    match toml::from_str::<PoolConfig>(text) {
        Ok(config) => println!("  {config:?} (workers fell back to its default)"),
        Err(error) => println!("  unexpected error: {error}"),
    }
}
