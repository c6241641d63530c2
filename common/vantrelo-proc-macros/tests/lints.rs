//! Every macro's output compiled under the lints a library may deny:
//! `missing_docs`, `single_use_lifetimes` and `-D warnings` (and clippy's
//! pedantic group, under `cargo clippy`), with deprecated types, variants
//! and fields that the generated code names. A warning fails this file's
//! build. (`PartialClone`'s cases are in vantrelo-common's tests.)

#![deny(missing_docs, single_use_lifetimes, warnings)]
#![warn(clippy::pedantic)]

use vantrelo_proc_macros::{
    deserialize_default_on_error, ConfigDisplay, CustomValueEnum, EnumAll, EnumDisplay,
    EnumFromStr, FakeDecode, FakeEncode, MatchEachVariantMacro,
};

/// A deprecated enum, in a module of its own declared before `Number`: the
/// macro's name is fixed, so two in one textual scope would be ambiguous.
pub mod old_number {
    /// Every arm names it.
    #[deprecated]
    #[derive(vantrelo_proc_macros::MatchEachVariantMacro)]
    pub enum OldNumber {
        /// The only one.
        Only(u8),
    }

    #[allow(deprecated)]
    fn make(value: u8) -> OldNumber {
        OldNumber::Only(value)
    }

    /// Names nothing deprecated itself: only the arms do.
    #[must_use]
    pub fn value(raw: u8) -> u8 {
        match_each_variant!(make(raw), n => n)
    }
}

/// Deprecated through the raw name, which rustc reads as `deprecated`.
pub mod raw_deprecated {
    /// One deprecated variant, one current.
    #[derive(Clone, Copy, vantrelo_proc_macros::MatchEachVariantMacro)]
    pub enum Reading {
        /// Kept for old data.
        #[r#deprecated]
        Old(u8),
        /// Current.
        Current(u8),
    }

    /// Names nothing deprecated itself: only the arm of `Old` does.
    #[must_use]
    pub fn value(reading: Reading) -> u8 {
        match_each_variant!(reading, x => x)
    }
}

/// Public, so that the public items generated for it need documentation.
#[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
pub enum Mode {
    /// Current.
    Fast,
    /// Kept for old configurations.
    #[deprecated]
    Old,
}

/// A deprecated enum: every derive names it.
#[deprecated]
#[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
pub enum Legacy {
    /// The only one.
    Only,
}

/// Its arms name a deprecated variant, and the field it deprecates with it,
/// in the caller's function.
#[derive(Debug, PartialEq, MatchEachVariantMacro)]
pub enum Number {
    /// Current.
    Small(u16),
    /// Kept for old data.
    #[deprecated]
    Large(u32),
    /// A deprecated field in a current variant.
    Wide(#[deprecated] u32),
}

impl Number {
    /// The value, widened.
    #[must_use]
    pub fn widened(&self) -> u64 {
        match_each_variant!(*self, n => u64::from(n))
    }

    /// The value, doubled in its own variant.
    #[must_use]
    pub fn doubled(self) -> Self {
        match_each_variant!(self, n => :variant(n * 2))
    }
}

/// Deprecated fields under the struct derives.
#[derive(Default, ConfigDisplay, FakeEncode, FakeDecode)]
pub struct Settings {
    /// Current.
    pub port: u16,
    /// Kept for old configurations.
    #[deprecated]
    pub legacy_port: u16,
}

/// A deprecated struct under the struct derives.
#[deprecated]
#[derive(Default, ConfigDisplay, FakeEncode, FakeDecode)]
pub struct OldSettings {
    /// The only one.
    pub port: u16,
}

/// One lifetime, used once in each impl header the derives write
/// (`impl<'a> Trait for Borrowed<'a>`), which `single_use_lifetimes` flags
/// in code a person wrote.
#[derive(Default, ConfigDisplay, FakeEncode, FakeDecode)]
pub struct Borrowed<'a> {
    /// Borrowed text.
    pub text: &'a str,
}

/// A deprecated field: its fallback function names it.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
pub struct Fallback {
    /// Current.
    pub port: u16,
    /// Kept for old configurations.
    #[deprecated]
    pub legacy_port: u16,
}

/// A deprecated struct: every fallback function names it.
#[deprecated]
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
pub struct OldFallback {
    /// The only one.
    pub port: u16,
}

#[test]
#[allow(deprecated)]
fn the_generated_items_work_beside_deprecated_ones() {
    assert_eq!(Mode::ALL, [Mode::Fast, Mode::Old]);
    assert_eq!(Mode::Old.to_str(), "Old");
    assert_eq!("old".parse(), Ok(Mode::Old));
    assert_eq!(Legacy::ALL.map(|mode| mode.to_string()), ["Only"]);
    assert_eq!(
        <Legacy as clap::ValueEnum>::value_variants(),
        [Legacy::Only]
    );

    assert_eq!(Number::Large(3).widened(), 3);
    assert_eq!(Number::Wide(4).doubled(), Number::Wide(8));
    assert_eq!(old_number::value(5), 5);
    assert_eq!(
        raw_deprecated::value(raw_deprecated::Reading::Current(6)),
        6
    );

    let settings = Settings {
        port: 80,
        legacy_port: 8080,
    };
    assert_eq!(settings.to_string(), "\n  port: 80\n  legacy_port: 8080");
    assert_eq!(OldSettings { port: 1 }.to_string(), "\n  port: 1");
    let bytes = bincode::encode_to_vec(&settings, bincode::config::standard()).unwrap();
    assert!(bytes.is_empty());

    let borrowed = Borrowed { text: "x" };
    assert_eq!(borrowed.to_string(), "\n  text: x");
    let bytes = bincode::encode_to_vec(&borrowed, bincode::config::standard()).unwrap();
    let (decoded, _): (Borrowed, _) =
        bincode::borrow_decode_from_slice(&bytes, bincode::config::standard()).unwrap();
    assert_eq!(decoded.text, "");

    let fallback: Fallback = toml::from_str("port = 1\nlegacy_port = \"x\"").unwrap();
    assert_eq!(
        fallback,
        Fallback {
            port: 1,
            legacy_port: 0
        }
    );
    let old: OldFallback = toml::from_str("port = \"x\"").unwrap();
    assert_eq!(old, OldFallback { port: 0 });
}
