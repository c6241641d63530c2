//! Every macro's output beside unit structs and constants named like the
//! locals, parameters and bindings a template might introduce: a binding
//! `value` written where a unit struct or constant `value` is in scope is a
//! pattern matching it, and the output resolves names at the call site.
//! Each name is written once as a unit struct and once as a constant, in
//! two modules that expand the same uses.
//! (`PartialClone`'s cases are in vantrelo-common's tests.)

#![allow(non_camel_case_types, non_upper_case_globals, dead_code)]

/// Every macro used on items whose fields and variants are named like the
/// unit structs or constants beside them too.
macro_rules! every_macro {
    () => {
        use vantrelo_proc_macros::{
            deserialize_default_on_error, ConfigDisplay, CustomValueEnum, EnumAll, EnumDisplay,
            EnumFromStr, FakeDecode, FakeEncode, MatchEachVariantMacro,
        };

        #[derive(Debug, Clone, Copy, PartialEq, EnumDisplay, EnumFromStr, EnumAll, CustomValueEnum)]
        pub enum Mode {
            Fast,
            Slow,
        }

        #[derive(Debug, PartialEq, MatchEachVariantMacro)]
        pub enum Number {
            Small(u16),
            Large(u32),
        }

        pub fn widened(number: Number) -> u64 {
            match_each_variant!(number, n => u64::from(n))
        }

        #[derive(Debug, Default, PartialEq, ConfigDisplay, FakeEncode, FakeDecode)]
        pub struct Settings {
            pub port: u16,
            pub name: Option<String>,
            #[cfg_display(path)]
            pub dir: Option<std::path::PathBuf>,
        }

        #[deserialize_default_on_error]
        #[derive(Debug, Default, PartialEq, serde::Deserialize)]
        pub struct Fallback {
            pub port: u16,
            pub value: u16,
        }
    };
}

/// Unit structs named like every local the templates wrote or might write.
mod unit_structs {
    pub struct value;
    pub struct err;
    pub struct deserializer;
    pub struct f;
    pub struct s;
    pub struct t0;
    pub struct _encoder;
    pub struct _decoder;
    pub struct encoder;
    pub struct decoder;
    every_macro!();
}

/// Constants of those names.
mod constants {
    pub const value: u8 = 0;
    pub const err: u8 = 0;
    pub const deserializer: u8 = 0;
    pub const f: u8 = 0;
    pub const s: u8 = 0;
    pub const t0: u8 = 0;
    pub const _encoder: u8 = 0;
    pub const _decoder: u8 = 0;
    pub const encoder: u8 = 0;
    pub const decoder: u8 = 0;
    every_macro!();
}

macro_rules! check_every_macro {
    ($module:ident) => {{
        use $module::{widened, Fallback, Mode, Number, Settings};
        assert_eq!(Mode::Slow.to_string(), "Slow");
        assert_eq!("FAST".parse(), Ok(Mode::Fast));
        assert_eq!(
            "medium".parse::<Mode>(),
            Err("invalid Mode string: 'medium'".to_string())
        );
        assert_eq!(Mode::ALL, [Mode::Fast, Mode::Slow]);
        assert_eq!(<Mode as clap::ValueEnum>::value_variants(), Mode::ALL);
        assert_eq!(widened(Number::Large(3)), 3);
        assert_eq!(widened(Number::Small(2)), 2);

        let settings = Settings {
            port: 80,
            name: Some("a".into()),
            dir: None,
        };
        assert_eq!(
            settings.to_string(),
            "\n  port: 80\n  name: a\n  dir: <None>"
        );
        let bytes = bincode::encode_to_vec(&settings, bincode::config::standard()).unwrap();
        let (decoded, _): (Settings, _) =
            bincode::decode_from_slice(&bytes, bincode::config::standard()).unwrap();
        assert_eq!(decoded, Settings::default());

        let fallback: Fallback = toml::from_str("port = 1\nvalue = \"x\"").unwrap();
        assert_eq!(fallback, Fallback { port: 1, value: 0 });
    }};
}

#[test]
fn the_output_works_beside_unit_structs_and_constants_named_like_its_locals() {
    check_every_macro!(unit_structs);
    check_every_macro!(constants);
}
