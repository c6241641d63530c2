//! EnumFromStr, EnumAll, CustomValueEnum and MatchEachVariantMacro.

use clap::{CommandFactory, Parser};
use vantrelo_proc_macros::{
    CustomValueEnum, EnumAll, EnumDisplay, EnumFromStr, MatchEachVariantMacro,
};

/// How output is compressed: parsed from text, listed, and a clap argument.
#[derive(Clone, Copy, Debug, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
enum Compression {
    Off,
    Fast,
    Best,
    #[value_enum(skip)]
    Experimental,
}

#[derive(Debug, Parser)]
#[command(name = "demo")]
struct Options {
    /// The compression to use.
    #[arg(long, default_value = "Fast")]
    compression: Compression,
}

/// A counter of one of three widths.
#[derive(Clone, Copy, Debug, MatchEachVariantMacro)]
enum Counter {
    Small(u16),
    Medium(u32),
    Large(u64),
}

impl Counter {
    fn doubled(&self) -> u128 {
        match_each_variant!(*self, n => u128::from(n) * 2)
    }

    fn incremented(self) -> Self {
        match_each_variant!(self, n => :variant(n.saturating_add(1)))
    }
}

pub fn show() {
    println!("\nEnumAll and EnumFromStr:");
    for compression in Compression::ALL {
        let shouted = compression.to_str().to_ascii_uppercase();
        println!(
            "  {shouted:?}.parse() = {:?}",
            shouted.parse::<Compression>()
        );
    }
    println!("  \"zstd\".parse() = {:?}", "zstd".parse::<Compression>());

    println!("\nCustomValueEnum:");
    let options = Options::parse_from(["demo", "--compression", "Best"]);
    println!("  --compression Best -> {:?}", options.compression);
    if let Err(error) = Options::try_parse_from(["demo", "--compression", "Experimental"]) {
        let first_line = error.to_string();
        let first_line = first_line.lines().next().unwrap_or_default();
        println!("  --compression Experimental -> {first_line}");
    }
    let help = Options::command().render_help().to_string();
    if let Some(values) = help.lines().find(|line| line.contains("possible values")) {
        println!("  help: {}", values.trim());
    }

    println!("\nMatchEachVariantMacro:");
    for counter in [
        Counter::Small(u16::MAX),
        Counter::Medium(7),
        Counter::Large(41),
    ] {
        println!(
            "  {counter:?}: doubled() = {}, incremented() = {:?}",
            counter.doubled(),
            counter.incremented()
        );
    }
}
