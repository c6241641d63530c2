//! deserialize_default_on_error's rewritten structs, read from TOML with the
//! real serde derive, and the log lines of their fallbacks captured.

#![deny(warnings)]

use serde::Deserialize;
use std::cell::RefCell;
use std::sync::Once;
use vantrelo_proc_macros::deserialize_default_on_error;

/// Keeps every record logged on a thread for that thread, so tests running
/// in parallel each see only their own lines.
struct CapturingLogger;

thread_local! {
    static CAPTURED: RefCell<Vec<(log::Level, String)>> = const { RefCell::new(Vec::new()) };
}

impl log::Log for CapturingLogger {
    fn enabled(&self, _: &log::Metadata) -> bool {
        true
    }

    fn log(&self, record: &log::Record) {
        CAPTURED.with(|lines| {
            lines
                .borrow_mut()
                .push((record.level(), record.args().to_string()))
        });
    }

    fn flush(&self) {}
}

/// Reads `text` as a `T` and returns it with the lines logged meanwhile.
fn read<T: for<'de> Deserialize<'de>>(text: &str) -> (T, Vec<(log::Level, String)>) {
    static INSTALL: Once = Once::new();
    INSTALL.call_once(|| {
        log::set_logger(&CapturingLogger).expect("no other logger in this test binary");
        log::set_max_level(log::LevelFilter::Trace);
    });
    CAPTURED.with(|lines| lines.borrow_mut().clear());
    let value = toml::from_str(text).expect("the struct itself never fails");
    (value, CAPTURED.with(|lines| lines.take()))
}

/// The error line logged for `field` when its value is `text` read as a `T`.
fn expected_line<T: for<'de> Deserialize<'de>>(field: &str, text: &str) -> (log::Level, String) {
    #[derive(Deserialize)]
    struct Probe<T> {
        #[allow(dead_code)]
        v: T,
    }
    let error = match toml::from_str::<Probe<T>>(&format!("v = {text}")) {
        Ok(_) => panic!("{text} was meant to be a bad value"),
        Err(error) => error,
    };
    // The fallback sees the value's own error, without the document context
    // that toml adds around the error of the whole document.
    let message = error.message();
    (
        log::Level::Error,
        format!("error deserializing field '{field}': {message}\n"),
    )
}

#[deserialize_default_on_error]
#[derive(Debug, PartialEq, Eq, serde::Deserialize)]
#[serde(default)]
struct Foo {
    a: u32,
    b: String,
}

impl Default for Foo {
    fn default() -> Self {
        Foo {
            a: 5,
            b: "hello".into(),
        }
    }
}

#[test]
fn a_bad_field_falls_back_to_its_default_and_logs_one_error() {
    let (foo, lines) = read::<Foo>("a = \"not a number\"\nb = \"world\"\n");
    assert_eq!(
        foo,
        Foo {
            a: 5,
            b: "world".into()
        }
    );
    // toml's error display ends with a line feed of its own.
    assert_eq!(
        lines,
        [(
            log::Level::Error,
            "error deserializing field 'a': invalid type: string \"not a number\", expected u32\n"
                .to_owned()
        )]
    );

    let (foo, lines) = read::<Foo>("a = 7\nb = \"world\"\n");
    assert_eq!(
        foo,
        Foo {
            a: 7,
            b: "world".into()
        }
    );
    assert_eq!(lines, []);
}

#[deserialize_default_on_error]
#[derive(Debug, PartialEq, serde::Deserialize)]
struct AllBad {
    count: u8,
    name: String,
    ratio: f64,
    on: bool,
}

impl Default for AllBad {
    fn default() -> Self {
        AllBad {
            count: 3,
            name: "n".into(),
            ratio: 0.5,
            on: true,
        }
    }
}

#[test]
fn every_bad_field_falls_back_and_is_logged_in_order() {
    let (value, lines) = read::<AllBad>("count = 300\nname = 1\nratio = \"x\"\non = [true]\n");
    assert_eq!(value, AllBad::default());
    assert_eq!(
        lines,
        [
            expected_line::<u8>("count", "300"),
            expected_line::<String>("name", "1"),
            expected_line::<f64>("ratio", "\"x\""),
            expected_line::<bool>("on", "[true]"),
        ]
    );
}

#[deserialize_default_on_error]
#[derive(Debug, PartialEq, serde::Deserialize)]
#[serde(default)]
struct Collections {
    port: Option<u16>,
    hosts: Vec<String>,
    nested: Vec<Option<Vec<u8>>>,
}

impl Default for Collections {
    fn default() -> Self {
        Collections {
            port: Some(80),
            hosts: vec!["localhost".into()],
            nested: vec![None],
        }
    }
}

#[test]
fn option_and_vec_fields_fall_back_whole() {
    let (value, lines) =
        read::<Collections>("port = 8080\nhosts = [\"a\", \"b\"]\nnested = [[1, 2]]\n");
    assert_eq!(
        value,
        Collections {
            port: Some(8080),
            hosts: vec!["a".into(), "b".into()],
            nested: vec![Some(vec![1, 2])]
        }
    );
    assert_eq!(lines, []);

    // One bad element makes the whole list fall back; an Option is not
    // turned into None.
    let (value, lines) =
        read::<Collections>("port = \"x\"\nhosts = [\"a\", 2]\nnested = [[1, 256]]\n");
    assert_eq!(value, Collections::default());
    assert_eq!(
        lines,
        [
            expected_line::<Option<u16>>("port", "\"x\""),
            expected_line::<Vec<String>>("hosts", "[\"a\", 2]"),
            expected_line::<Vec<Option<Vec<u8>>>>("nested", "[[1, 256]]"),
        ]
    );

    // Missing fields take the struct's serde default, without a log line.
    let (value, lines) = read::<Collections>("");
    assert_eq!(value, Collections::default());
    assert_eq!(lines, []);

    // Without `#[serde(default)]` a missing Option is an error: serde reads
    // a missing field as None only when it deserializes the field itself.
    #[deserialize_default_on_error]
    #[derive(Debug, Default, serde::Deserialize)]
    struct BareOption {
        #[allow(dead_code)]
        o: Option<u8>,
    }
    let error = toml::from_str::<BareOption>("").unwrap_err();
    assert!(error.to_string().contains("missing field `o`"), "{error}");
}

// A fallback function for `absent` that was compiled would name a field that
// does not exist, so this compiling shows the cfg reached the function.
#[deserialize_default_on_error]
#[derive(Debug, PartialEq, serde::Deserialize)]
struct WithCfg {
    #[cfg(not(test))]
    absent: u32,
    #[r#cfg(any())]
    absent_raw: u32,
    #[cfg(test)]
    #[serde(rename = "present-value")]
    present: u32,
    r#type: String,
}

impl Default for WithCfg {
    fn default() -> Self {
        WithCfg {
            present: 1,
            r#type: "t".into(),
        }
    }
}

#[test]
fn cfg_fields_and_raw_names_get_their_fallbacks() {
    let (value, lines) = read::<WithCfg>("present-value = \"x\"\ntype = 2\nabsent = 1\n");
    assert_eq!(value, WithCfg::default());
    assert_eq!(
        lines,
        [
            expected_line::<u32>("present", "\"x\""),
            expected_line::<String>("r#type", "2")
        ]
    );
    let (value, _) = read::<WithCfg>("present-value = 9\ntype = \"u\"\n");
    assert_eq!(
        value,
        WithCfg {
            present: 9,
            r#type: "u".into()
        }
    );
}

// Each function for a field that is not compiled would name a field that
// does not exist. The serde option inside a cfg_attr stays on the field: on
// a function it would not compile.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct WithCfgAttr {
    #[cfg_attr(all(), cfg(any()))]
    gone: u32,
    #[cfg_attr(all(), cfg_attr(all(), doc = "gone too", cfg(any())))]
    nested_gone: u32,
    #[r#cfg_attr(all(), r#cfg(any()))]
    raw_gone: u32,
    #[cfg_attr(any(), cfg(any()))]
    kept: u32,
    #[cfg_attr(test, cfg(test), serde(rename = "renamed-value"))]
    renamed: u32,
    #[cfg_attr(all(), doc = "documented")]
    documented: u32,
}

#[test]
fn cfg_attr_fields_get_the_cfg_it_carries() {
    let (value, lines) = read::<WithCfgAttr>("kept = 1\nrenamed-value = \"x\"\ndocumented = 3\n");
    assert_eq!(
        value,
        WithCfgAttr {
            kept: 1,
            renamed: 0,
            documented: 3
        }
    );
    assert_eq!(lines, [expected_line::<u32>("renamed", "\"x\"")]);
}

/// A struct named like the functions' type parameter, and a field of its
/// type: the functions name both in the parameter's scope.
#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct D {
    level: u8,
}

#[deserialize_default_on_error]
#[derive(Debug, Default, PartialEq, serde::Deserialize)]
struct HoldsD {
    d: D,
    de: u8,
}

#[test]
fn the_functions_parameters_do_not_clash_with_the_users_names() {
    let (value, lines) = read::<HoldsD>("de = 1\n[d]\nlevel = -1\n");
    assert_eq!(
        value,
        HoldsD {
            d: D { level: 0 },
            de: 1
        }
    );
    assert_eq!(lines, [expected_line::<u8>("level", "-1")]);
}

#[deserialize_default_on_error(x, y = 1)]
#[derive(Debug, PartialEq, Eq, serde::Deserialize)]
#[serde(default)]
struct WithArguments {
    a: u32,
    b: String,
}

impl Default for WithArguments {
    fn default() -> Self {
        WithArguments {
            a: 5,
            b: "hello".into(),
        }
    }
}

#[test]
fn the_attribute_arguments_are_ignored() {
    let (value, lines) = read::<WithArguments>("a = \"not a number\"\nb = \"world\"\n");
    assert_eq!(
        value,
        WithArguments {
            a: 5,
            b: "world".into()
        }
    );
    assert_eq!(lines, [expected_line::<u32>("a", "\"not a number\"")]);
}

mod settings {
    use vantrelo_proc_macros::deserialize_default_on_error;

    /// Documented, public, in a module of its own.
    #[deserialize_default_on_error]
    #[derive(Debug, Default, PartialEq, serde::Deserialize)]
    pub struct Settings {
        /// Reachable from the parent module.
        pub(crate) level: u8,
        pub name: String,
    }
}

#[test]
fn visibilities_and_doc_comments_are_kept() {
    let (value, lines) = read::<settings::Settings>("level = -1\nname = \"n\"\n");
    assert_eq!(
        value,
        settings::Settings {
            level: 0,
            name: "n".into()
        }
    );
    assert_eq!(lines, [expected_line::<u8>("level", "-1")]);
}

#[test]
fn a_struct_in_a_function_body_gets_its_functions_beside_it() {
    #[deserialize_default_on_error]
    #[derive(Debug, Default, PartialEq, serde::Deserialize)]
    struct Local {
        on: bool,
    }
    let (value, lines) = read::<Local>("on = 1\n");
    assert_eq!(value, Local { on: false });
    assert_eq!(lines, [expected_line::<bool>("on", "1")]);
}
