//! A user's crate built with the oldest Rust the packages declare
//! (`rust-version`): every macro whose using crate can be built with it,
//! all but FakeEncode and FakeDecode (bincode 2 needs Rust 1.85). test.sh's
//! `msrv` step fills in the manifest beside it, resolves dependencies that
//! support that Rust, and runs these tests with it.

use clap::Parser;
use vantrelo_common::frontend::PartialClone;
use vantrelo_proc_macros::{
    deserialize_default_on_error, ConfigDisplay, CustomValueEnum, EnumAll, EnumDisplay,
    EnumFromStr, MatchEachVariantMacro,
};

#[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
pub enum Mode {
    Fast,
    Safe,
}

#[derive(Parser)]
struct Cli {
    #[arg(long)]
    mode: Mode,
}

#[derive(Debug, PartialEq, MatchEachVariantMacro)]
pub enum Number {
    Small(u16),
    Large(u32),
}

impl Number {
    pub fn widened(&self) -> u64 {
        match_each_variant!(*self, n => u64::from(n))
    }
}

#[derive(ConfigDisplay, PartialClone)]
pub struct Server {
    port: u16,
    #[partial_clone(default)]
    proxy: Option<String>,
}

#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
pub struct Config {
    port: u16,
}

#[test]
fn every_macro_expands_and_runs() {
    assert_eq!(Mode::ALL.map(|mode| mode.to_str()), ["Fast", "Safe"]);
    assert_eq!("safe".parse(), Ok(Mode::Safe));
    let cli = Cli::try_parse_from(["tool", "--mode", "Safe"]).unwrap();
    assert_eq!(cli.mode, Mode::Safe);
    assert_eq!(Number::Large(7).widened(), 7);
    let server = Server {
        port: 80,
        proxy: Some("p".into()),
    };
    assert_eq!(server.to_string(), "\n  port: 80\n  proxy: p");
    assert_eq!(server.partial_clone().proxy, None);
    let config: Config = toml::from_str("port = -1").unwrap();
    assert_eq!(config, Config { port: 0 });
}
