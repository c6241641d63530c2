//! Structs whose fields have default values (`a: u32 = 7`), which only a
//! nightly compiler parses: every derive that copies or re-emits fields
//! keeps the default apart from the type. `./test.sh nightly` builds this
//! file with the nightly toolchain when one is installed.

#![feature(default_field_values)]
#![deny(warnings)]

use vantrelo_common::frontend::PartialClone;
use vantrelo_proc_macros::{deserialize_default_on_error, ConfigDisplay, FakeDecode, FakeEncode};

/// The struct is written again by the attribute, defaults included, so the
/// derived Default still sees them.
#[deserialize_default_on_error]
#[derive(Debug, PartialEq, Default, serde::Deserialize)]
#[serde(default)]
struct Settings {
    retries: u32 = 7,
    port: u16 = 8080,
    limit: Option<u64> = Some(3),
    plain: bool,
}

#[test]
fn deserialize_default_on_error_keeps_the_field_defaults() {
    let settings: Settings = toml::from_str("retries = \"many\"\nplain = true\n").unwrap();
    assert_eq!(
        settings,
        Settings {
            retries: 7,
            plain: true,
            ..
        }
    );
    assert_eq!(settings.port, 8080);
    assert_eq!(settings.limit, Some(3));
}

#[derive(ConfigDisplay, PartialClone, FakeEncode, FakeDecode, Default)]
struct Config {
    #[partial_clone(default)]
    level: u8 = 2,
    path: Option<u32> = None,
    #[cfg_display(debug_fmt)]
    tags: Vec<u8> = Vec::new(),
}

#[test]
fn derives_copy_the_types_without_the_defaults() {
    let config = Config {
        level: 9,
        tags: vec![1],
        ..
    };
    // An optional field is recognised by its type alone.
    assert_eq!(
        format!("{config}"),
        "\n  level: 9\n  path: <None>\n  tags: [1]"
    );
    let copy = config.partial_clone();
    assert_eq!((copy.level, copy.path, copy.tags), (0, None, vec![1]));

    let bytes = bincode::encode_to_vec(&config, bincode::config::standard()).unwrap();
    assert!(bytes.is_empty());
    let (decoded, _): (Config, usize) =
        bincode::decode_from_slice(&bytes, bincode::config::standard()).unwrap();
    assert_eq!(decoded.level, 2);
}
