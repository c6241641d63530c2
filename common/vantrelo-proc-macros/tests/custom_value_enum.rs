//! CustomValueEnum's generated code, compiled against the real clap 4.

use clap::{CommandFactory, Parser, ValueEnum};
use vantrelo_proc_macros::{CustomValueEnum, EnumDisplay};

#[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, CustomValueEnum)]
enum Mode {
    Fast,
    SlowAndSteady,
    #[value_enum(skip)]
    Hidden,
    #[value_enum()]
    r#Raw,
}

#[derive(Debug, Parser)]
#[command(name = "tool")]
struct Cli {
    /// How to run.
    #[arg(long)]
    mode: Mode,
}

fn parse(value: &str) -> Result<Cli, clap::Error> {
    Cli::try_parse_from(["tool", "--mode", value])
}

#[test]
fn an_argument_accepts_each_listed_variant_by_its_exact_name() {
    let cases = [
        ("Fast", Mode::Fast),
        ("SlowAndSteady", Mode::SlowAndSteady),
        ("r#Raw", Mode::r#Raw),
    ];
    for (value, expected) in cases {
        assert_eq!(parse(value).expect(value).mode, expected);
    }
}

#[test]
fn an_argument_rejects_skipped_variants_and_other_spellings() {
    for value in ["Hidden", "fast", "slow-and-steady", "Raw", " Fast"] {
        let error = parse(value).expect_err(value);
        assert_eq!(error.kind(), clap::error::ErrorKind::InvalidValue);
        let text = error.to_string();
        assert!(
            text.contains("[possible values: Fast, SlowAndSteady, r#Raw]"),
            "{text}"
        );
    }
}

#[test]
fn help_lists_the_possible_values() {
    let help = Cli::command().render_help().to_string();
    assert!(
        help.contains("[possible values: Fast, SlowAndSteady, r#Raw]"),
        "{help}"
    );
    assert!(!help.contains("Hidden"), "{help}");
}

#[test]
fn value_variants_and_possible_values_come_from_one_list() {
    assert_eq!(
        Mode::value_variants(),
        [Mode::Fast, Mode::SlowAndSteady, Mode::r#Raw]
    );
    assert!(Mode::Hidden.to_possible_value().is_none());
    let names: Vec<String> = Mode::value_variants()
        .iter()
        .map(|m| m.to_possible_value().unwrap().get_name().to_owned())
        .collect();
    assert_eq!(names, ["Fast", "SlowAndSteady", "r#Raw"]);
}

#[test]
fn a_skipped_variant_may_carry_fields() {
    #[derive(Debug, Clone, PartialEq, CustomValueEnum)]
    enum Level {
        Low,
        #[value_enum(skip)]
        #[value_enum(never read)]
        Custom(#[allow(dead_code)] u8),
    }
    impl Level {
        fn to_str(&self) -> &'static str {
            match self {
                Level::Low => "low",
                Level::Custom(_) => "custom",
            }
        }
    }
    assert_eq!(Level::value_variants(), [Level::Low]);
    assert!(Level::Custom(3).to_possible_value().is_none());
    // The value is whatever to_str returns.
    let value = Level::Low.to_possible_value().unwrap();
    assert_eq!(value.get_name(), "low");
}

#[test]
fn an_enum_whose_every_variant_is_skipped_has_no_values() {
    #[derive(Debug, Clone, EnumDisplay, CustomValueEnum)]
    enum Nothing {
        #[value_enum(skip)]
        Only,
    }
    assert!(Nothing::value_variants().is_empty());
    assert!(Nothing::Only.to_possible_value().is_none());
}

#[test]
fn the_attribute_written_raw_skips_too() {
    // rustc takes `r#value_enum` for the helper attribute itself.
    #[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, CustomValueEnum)]
    enum Raw {
        #[r#value_enum(skip)]
        Hidden,
        Shown,
    }
    assert_eq!(Raw::value_variants(), [Raw::Shown]);
    assert!(Raw::Hidden.to_possible_value().is_none());
}
