//! Identifiers of every Unicode version the compiler accepts, through the
//! one macro that makes identifiers from the user's names:
//! `deserialize_default_on_error` names each fallback function from the
//! struct and the field. The core checks a made identifier against its own
//! XID tables, which must be as new as the compiler's.

// The names below are rare characters on purpose.
#![allow(uncommon_codepoints, mixed_script_confusables)]

use vantrelo_proc_macros::deserialize_default_on_error;

const TABLES: &str = include_str!("../src/base/unicode_xid_tables.h");

#[test]
fn the_xid_tables_are_not_older_than_the_compilers_unicode() {
    let version = TABLES
        .lines()
        .next()
        .and_then(|line| line.split("from Unicode ").nth(1))
        .and_then(|rest| rest.split(';').next())
        .expect("the generated header names its Unicode version");
    let parts: Vec<u32> = version
        .split('.')
        .map(|part| part.parse().unwrap())
        .collect();
    let (major, minor, update) = char::UNICODE_VERSION;
    assert!(
        parts.as_slice() >= [u32::from(major), u32::from(minor), u32::from(update)].as_slice(),
        "the tables are from Unicode {version}, rustc follows {major}.{minor}.{update}: \
         run tools/gen_unicode_xid.py with unicodedata2 of that version"
    );
}

/// Unicode 15.0: U+31350 and U+31351, CJK ideographs of extension H.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct 𱍐 {
    𱍑: u8,
}

/// Unicode 15.1: U+2EBF0, of extension I, and U+30FB KATAKANA MIDDLE DOT,
/// which may continue an identifier since that version.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct 𮯰 {
    a・b: u8,
}

/// Unicode 16.0: U+16D40 KIRAT RAI SIGN ANUSVARA.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct Kirat𖵀 {
    𖵀: u8,
}

/// Unicode 17.0: U+1E6C0 TAI YO LETTER LOW KO.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct TaiYo {
    𞛀: u8,
}

#[test]
fn names_of_every_newer_unicode_version_make_fallback_functions() {
    let value: 𱍐 = toml::from_str("\"𱍑\" = -1").unwrap();
    assert_eq!(value, 𱍐 { 𱍑: 0 });
    let value: 𮯰 = toml::from_str("\"a・b\" = 2").unwrap();
    assert_eq!(value, 𮯰 { a・b: 2 });
    let value: Kirat𖵀 = toml::from_str("\"𖵀\" = 3").unwrap();
    assert_eq!(value, Kirat𖵀 { 𖵀: 3 });
    let value: TaiYo = toml::from_str("\"𞛀\" = \"x\"").unwrap();
    assert_eq!(value, TaiYo { 𞛀: 0 });
}
