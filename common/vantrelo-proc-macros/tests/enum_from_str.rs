//! EnumFromStr's generated code, compiled and run.

use std::str::FromStr;
use vantrelo_proc_macros::EnumFromStr;

#[derive(Debug, Clone, Copy, PartialEq, EnumFromStr)]
enum Example {
    VariantA,
    VariantB,
    Ünits,
    r#Type,
}

#[test]
fn names_match_whatever_their_ascii_case() {
    let cases = [
        ("VariantA", Example::VariantA),
        ("varianta", Example::VariantA),
        ("VARIANTA", Example::VariantA),
        ("vArIaNtA", Example::VariantA),
        ("variantB", Example::VariantB),
        ("ÜNITS", Example::Ünits),
        ("Ünits", Example::Ünits),
        ("r#Type", Example::r#Type),
        ("R#TYPE", Example::r#Type),
    ];
    for (text, expected) in cases {
        assert_eq!(text.parse::<Example>(), Ok(expected), "{text:?}");
        assert_eq!(Example::from_str(text), Ok(expected), "{text:?}");
    }
}

#[test]
fn other_texts_fail_with_the_input_as_given() {
    let cases = [
        ("Hello", "invalid Example string: 'Hello'"),
        ("HeLLo WoRLD", "invalid Example string: 'HeLLo WoRLD'"),
        // Spaces are not trimmed.
        (" VariantA", "invalid Example string: ' VariantA'"),
        ("VariantA ", "invalid Example string: 'VariantA '"),
        // Only ASCII letters change case: ü is not Ü.
        ("ünits", "invalid Example string: 'ünits'"),
        // A raw name's key keeps its prefix.
        ("Type", "invalid Example string: 'Type'"),
        ("", "invalid Example string: ''"),
    ];
    for (text, message) in cases {
        let error: String = text.parse::<Example>().unwrap_err();
        assert_eq!(error, message);
    }
}

#[test]
fn the_first_of_two_names_equal_but_for_case_wins() {
    #[derive(Debug, PartialEq, EnumFromStr)]
    #[allow(clippy::upper_case_acronyms)]
    enum Twins {
        Http,
        HTTP,
    }
    for text in ["http", "HTTP", "Http"] {
        assert_eq!(text.parse(), Ok(Twins::Http));
    }
    let _ = Twins::HTTP;
}

#[test]
fn an_enum_without_variants_rejects_every_text() {
    #[derive(Debug, EnumFromStr)]
    enum Never {}
    assert_eq!(
        "anything".parse::<Never>().unwrap_err(),
        "invalid Never string: 'anything'"
    );
}
