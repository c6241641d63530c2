//! Derive and attribute macros whose expansion logic lives in a C++ core.
//!
//! This crate is only the registry: each macro below forwards its item,
//! unchanged, to the core through `bridge` and returns the core's output.
//! Building it needs a C++20 compiler (GCC 11+, clang 14+ or MSVC). On Unix
//! hosts it has no dependencies besides the compiler's `proc_macro`: its
//! build script runs the C++ compiler itself, so it adds little to a user's
//! build time. On other hosts the `cc` crate, a build-dependency for those
//! hosts only, drives the toolchain; it appears in every user's
//! `Cargo.lock`, but is downloaded and compiled only there.
//!
//! Every failure is reported as the macro's panic message, which rustc shows
//! under the failed derive as `help: message: ...`. Built with
//! `-Cpanic=abort` (which `RUSTFLAGS` hands proc macros too when cargo gets
//! no `--target`), where a panic would abort the compiler without a word,
//! the macros report the same message through `compile_error!` instead.

mod bridge;

// The README's examples, compiled and run with the doctests.
#[cfg(doctest)]
#[doc = include_str!("../README.md")]
struct ReadmeExamples;

use proc_macro::TokenStream;

/// Derives an inherent `to_str(&self) -> &'static str` and
/// [`Display`](std::fmt::Display) for an enum whose variants have no fields.
///
/// Both return the variant's name exactly as written, case and underscores
/// kept (a raw identifier keeps its `r#` prefix). `Display` ignores width,
/// fill and alignment: `format!("{:>8}", Level::Warn)` is `"Warn"`.
///
/// ```
/// use vantrelo_proc_macros::EnumDisplay;
///
/// #[derive(EnumDisplay)]
/// enum Level { Info, Warn }
///
/// assert_eq!(Level::Warn.to_str(), "Warn");
/// assert_eq!(Level::Info.to_string(), "Info");
/// ```
///
/// Fails on a struct or union ("EnumDisplay derive macro can only be applied
/// to enums; Foo is not an enum") and on a variant with fields ("EnumDisplay
/// macro only supports enums with only fieldless variants; Foo::B has
/// fields"). Generic parameters are not carried into the implementations.
#[proc_macro_derive(EnumDisplay)]
pub fn enum_display(input: TokenStream) -> TokenStream {
    bridge::expand("EnumDisplay", input)
}

/// Derives [`FromStr`](std::str::FromStr) for an enum whose variants have no
/// fields, matching each variant's name without regard to ASCII case.
///
/// The error type is `String`: a text that names no variant gives
/// `"invalid Level string: 'text'"`, quoting the text as it was given. Only
/// ASCII letters are folded (`"ÜNITS"` parses to a variant `Ünits`, `"ünits"`
/// does not), the text is not trimmed, and a raw identifier's key keeps its
/// `r#` (`r#Type` is parsed from `"r#type"`, not `"type"`). When two names
/// differ only in case, the first one declared wins.
///
/// ```
/// use vantrelo_proc_macros::EnumFromStr;
///
/// #[derive(Debug, PartialEq, EnumFromStr)]
/// enum Level { Info, Warn }
///
/// assert_eq!("warn".parse(), Ok(Level::Warn));
/// assert_eq!("INFO".parse::<Level>(), Ok(Level::Info));
/// assert_eq!(
///     "Loud".parse::<Level>(),
///     Err("invalid Level string: 'Loud'".to_string())
/// );
/// ```
///
/// Fails on a struct or union ("EnumFromStr derive macro can only be applied
/// to enums; Foo is not an enum") and on a variant with fields ("EnumFromStr
/// macro only supports enums with only fieldless variants; Foo::B has
/// fields"). Generic parameters are not carried into the implementation.
#[proc_macro_derive(EnumFromStr)]
pub fn enum_from_str(input: TokenStream) -> TokenStream {
    bridge::expand("EnumFromStr", input)
}

/// Derives the associated constant `pub const ALL: [Self; N]`, holding every
/// variant once, in declaration order, for an enum of unit variants.
///
/// The number of variants is part of the type, and explicit discriminants do
/// not change the order.
///
/// ```
/// use vantrelo_proc_macros::EnumAll;
///
/// #[derive(Debug, PartialEq, EnumAll)]
/// enum Level { Warn = 2, Info = 1 }
///
/// let all: [Level; 2] = Level::ALL;
/// assert_eq!(all, [Level::Warn, Level::Info]);
/// ```
///
/// Only unit variants are accepted: `B()` and `B {}` are rejected too
/// ("EnumAll only supports enums with fieldless variants; Foo::B is not a
/// fieldless variant"), as is a struct or union ("EnumAll only supports
/// enums; Foo is not an enum"). Generic parameters are not carried into the
/// implementation.
#[proc_macro_derive(EnumAll)]
pub fn enum_all(input: TokenStream) -> TokenStream {
    bridge::expand("EnumAll", input)
}

/// Derives clap 4's `ValueEnum`, so that the enum can be the type of a
/// command-line argument whose accepted values are the variants' names,
/// exactly as written (no lowercasing, no hyphens).
///
/// Each value is the variant's `to_str()`: the enum must also derive
/// [`EnumDisplay`](derive@EnumDisplay) (or have its own
/// `fn to_str(&self) -> &'static str`), and the crate using it must depend
/// on `clap` 4. The helper attribute `#[value_enum(skip)]` on a variant
/// leaves it out of the accepted values and of the help; `skip` is the only
/// word it takes.
///
/// ```
/// use clap::Parser;
/// use vantrelo_proc_macros::{CustomValueEnum, EnumDisplay};
///
/// #[derive(Clone, Debug, PartialEq, EnumDisplay, CustomValueEnum)]
/// enum Mode {
///     Fast,
///     Safe,
///     #[value_enum(skip)]
///     Experimental,
/// }
///
/// #[derive(Parser)]
/// struct Cli {
///     #[arg(long)]
///     mode: Mode,
/// }
///
/// let cli = Cli::try_parse_from(["tool", "--mode", "Safe"]).unwrap();
/// assert_eq!(cli.mode, Mode::Safe);
/// assert!(Cli::try_parse_from(["tool", "--mode", "Experimental"]).is_err());
/// assert!(Cli::try_parse_from(["tool", "--mode", "safe"]).is_err());
/// ```
///
/// Only variants without fields can be listed; a skipped one may have
/// fields. A variant's `value_enum` attributes are read in order up to the
/// first that skips; one before it that is malformed fails the derive
/// ("Failed to parse value_enum attribute: Error(\"Invalid value_enum
/// meta\")" for an unknown word, even after `skip` in the same list). Fails
/// on a struct or union ("CustomValueEnum only supports enums").
#[proc_macro_derive(CustomValueEnum, attributes(value_enum))]
pub fn custom_value_enum(input: TokenStream) -> TokenStream {
    bridge::expand("CustomValueEnum", input)
}

/// Derives [`Display`](std::fmt::Display) for a configuration struct,
/// printing a line feed and then one `  name: value` line per field.
///
/// Each field is printed with `{}` unless its `cfg_display` attribute says
/// otherwise. The words, in any order and combination:
///
/// - `debug_fmt`: print the value with `{:?}`;
/// - `path`: print `value.display()` (for `Path` and `PathBuf` fields);
/// - `indent_nested`: indent the lines of a nested `ConfigDisplay` value by
///   two more spaces;
/// - `skip`: leave the field out.
///
/// A field whose type is written `Option<...>` prints its inner value, or
/// `<None>`. Every type parameter gets `Display + Debug` bounds.
///
/// ```
/// use vantrelo_proc_macros::ConfigDisplay;
///
/// #[derive(ConfigDisplay)]
/// struct Server {
///     port: u16,
///     #[cfg_display(debug_fmt)]
///     name: String,
///     proxy: Option<String>,
///     #[cfg_display(skip)]
///     token: String,
/// }
///
/// let server = Server { port: 80, name: "web".into(), proxy: None, token: "secret".into() };
/// assert_eq!(
///     format!("server: {server}"),
///     "server: \n  port: 80\n  name: \"web\"\n  proxy: <None>"
/// );
/// ```
///
/// Only the first `cfg_display` attribute of a field is read. Fails on enums
/// and unions, on structs with no field left to print, on tuple structs, and
/// on a malformed attribute ("Failed to parse cfg_display field attribute:
/// Error(\"Invalid cfg_display meta\")" for an unknown word).
#[proc_macro_derive(ConfigDisplay, attributes(cfg_display))]
pub fn config_display(input: TokenStream) -> TokenStream {
    bridge::expand("ConfigDisplay", input)
}

/// Derives bincode 2's `::bincode::Encode` with an `encode` that writes
/// nothing and always succeeds, for a type that sits inside encoded data but
/// carries nothing worth saving (a cache, a handle). Pair it with
/// [`FakeDecode`](derive@FakeDecode).
///
/// The user's crate must depend on bincode 2 (`bincode = "2"`); only its
/// traits are named, so its `derive` feature is not needed. The item may be
/// a struct, enum or union of any shape; its generic parameters and where
/// clause are carried into the impl as written, and no bound is added.
///
/// ```
/// use vantrelo_proc_macros::{FakeDecode, FakeEncode};
///
/// #[derive(Default, FakeEncode, FakeDecode)]
/// struct Scratch {
///     buffer: Vec<u8>,
/// }
///
/// let config = bincode::config::standard();
/// let bytes = bincode::encode_to_vec(Scratch { buffer: vec![1, 2] }, config).unwrap();
/// assert!(bytes.is_empty());
/// ```
///
/// Fails only on input that is not a struct, enum or union ("Unable to parse
/// input: Error(...)").
#[proc_macro_derive(FakeEncode)]
pub fn fake_encode(input: TokenStream) -> TokenStream {
    bridge::expand("FakeEncode", input)
}

/// Derives bincode 2's `::bincode::Decode<Context>` and
/// `::bincode::BorrowDecode<'de, Context>`, for every `Context`, with
/// decoders that read nothing and return `Self::default()`. Pair it with
/// [`FakeEncode`](derive@FakeEncode): a field of such a type takes no bytes
/// and comes back as its default.
///
/// The user's crate must depend on bincode 2 (`bincode = "2"`; its `derive`
/// feature is not needed), and the type must have a `default()` returning
/// `Self`, normally through [`Default`]. The item may be a struct, enum or
/// union. Its generic parameters and where clause are carried into both
/// impls, which add a context type parameter (and a lifetime for
/// `BorrowDecode`) but no bound: any bound `default()` needs must be written
/// on the item. The parameters the impls add have names no user writes, so
/// the item's own may be called anything (`E`, `D`, `Context`, `'de`).
///
/// ```
/// use vantrelo_proc_macros::{FakeDecode, FakeEncode};
///
/// #[derive(Debug, PartialEq, FakeEncode, FakeDecode)]
/// struct Cache {
///     hits: u32,
/// }
///
/// impl Default for Cache {
///     fn default() -> Self {
///         Cache { hits: 0 }
///     }
/// }
///
/// #[derive(Debug, PartialEq, bincode::Encode, bincode::Decode)]
/// struct Session {
///     id: u32,
///     cache: Cache,
/// }
///
/// let config = bincode::config::standard();
/// let bytes = bincode::encode_to_vec(Session { id: 7, cache: Cache { hits: 99 } }, config).unwrap();
/// assert_eq!(bytes, bincode::encode_to_vec(7u32, config).unwrap());
/// let (back, _): (Session, usize) = bincode::decode_from_slice(&bytes, config).unwrap();
/// assert_eq!(back, Session { id: 7, cache: Cache::default() });
/// ```
///
/// Fails only on input that is not a struct, enum or union ("Unable to parse
/// input: Error(...)").
#[proc_macro_derive(FakeDecode)]
pub fn fake_decode(input: TokenStream) -> TokenStream {
    bridge::expand("FakeDecode", input)
}

/// Derives `::vantrelo_common::frontend::PartialClone`: `partial_clone(&self)
/// -> Self` builds a new value field by field.
///
/// Use it through the companion crate `vantrelo-common`, whose
/// `frontend::PartialClone` is both the trait and this derive, so one import
/// brings the two. Each field's `#[partial_clone(...)]` says how its new
/// value is made:
///
/// | attribute | new value |
/// |---|---|
/// | none | `Clone::clone` of the field |
/// | `#[partial_clone(partial)]` | the field's own `PartialClone::partial_clone` |
/// | `#[partial_clone(default)]` | `Default::default()`; the field is not read |
///
/// ```
/// # extern crate self as vantrelo_common;
/// # // Stands in for vantrelo-common, which depends on this crate.
/// # pub mod frontend {
/// #     pub trait PartialClone { fn partial_clone(&self) -> Self; }
/// #     pub use vantrelo_proc_macros::PartialClone;
/// # }
/// # fn main() {
/// use vantrelo_common::frontend::PartialClone;
///
/// #[derive(PartialClone)]
/// struct Nested(Vec<u8>, #[partial_clone(default)] Vec<u16>, String);
///
/// #[derive(PartialClone)]
/// enum Job {
///     Idle,
///     Running {
///         name: String,
///         #[partial_clone(default)]
///         progress: u32,
///         #[partial_clone(partial)]
///         scratch: Nested,
///     },
/// }
///
/// let job = Job::Running {
///     name: "build".into(),
///     progress: 80,
///     scratch: Nested(vec![1], vec![2], "log".into()),
/// };
/// let Job::Running { name, progress, scratch } = job.partial_clone() else {
///     unreachable!()
/// };
/// assert_eq!((name.as_str(), progress), ("build", 0));
/// assert_eq!((scratch.0, scratch.1, scratch.2), (vec![1], vec![], "log".into()));
/// # let _ = Job::Idle;
/// # }
/// ```
///
/// Structs of every shape and enums of every variant shape are accepted.
/// Every type parameter gets the bound `PartialClone` on the
/// implementation and no other: a cloned field of type `T` needs the item's
/// own declaration to require `T: Clone`. An enum without variants expands
/// to an empty `match self {}`, which rustc rejects (a reference is never
/// uninhabited).
///
/// Only the first `partial_clone` attribute of a field is read. Fails on a
/// union ("PartialClone does not support unions; Raw is a union"), on a word
/// other than `partial` or `default` ("partial_clone attribute missing
/// nested attribute of 'partial' or 'default': Error(\"nested partial_clone
/// attribute must be 'partial' or 'default'\")"), on both words ("partial_clone
/// has both 'partial' and 'default' attributes, expected exactly one") and on
/// an empty list ("partial_clone attribute must have nested attribute of
/// either 'partial' or 'default'").
#[proc_macro_derive(PartialClone, attributes(partial_clone))]
pub fn partial_clone(input: TokenStream) -> TokenStream {
    bridge::expand("PartialClone", input)
}

/// Derives the declarative macro `match_each_variant!` for an enum whose
/// every variant holds exactly one unnamed field, so that one expression is
/// written once for the fields of all variants, whatever their types.
///
/// - `match_each_variant!(value, name => expression)` is a `match` on
///   `value` with the arm `Enum::Variant(name) => expression` for each
///   variant;
/// - `match_each_variant!(value, name => :variant(expression))` wraps each
///   result back into its variant: `Enum::Variant(name) =>
///   Enum::Variant(expression)`.
///
/// ```
/// use vantrelo_proc_macros::MatchEachVariantMacro;
///
/// #[derive(Debug, PartialEq, MatchEachVariantMacro)]
/// enum Number { Small(u16), Large(u32) }
///
/// impl Number {
///     fn widened(&self) -> u64 {
///         match_each_variant!(*self, n => u64::from(n))
///     }
///     fn doubled(self) -> Self {
///         match_each_variant!(self, n => :variant(n * 2))
///     }
/// }
///
/// assert_eq!(Number::Small(4).widened(), 4);
/// assert_eq!(Number::Large(5).doubled(), Number::Large(10));
/// ```
///
/// The macro is not exported: like any `macro_rules!` macro it is visible
/// after the derive, in the rest of the module and in the child modules
/// declared after it. Its arms name the enum as written (`Number::Small`),
/// so in a child module the enum's name must be in scope there
/// (`use super::Number;`). Its name is fixed, so two enums deriving it must
/// not share a scope: a call would be ambiguous. Fails on a struct or union ("S is not an enum"),
/// on a unit or braced variant ("E::A should have unnamed fields") and on a
/// tuple variant of another number of fields ("assertion `left == right`
/// failed: E::A has 2 unnamed fields, expected 1", then the two values on
/// lines of their own, as `assert_eq!` writes them).
#[proc_macro_derive(MatchEachVariantMacro)]
pub fn match_each_variant_macro(input: TokenStream) -> TokenStream {
    bridge::expand("MatchEachVariantMacro", input)
}

/// Rewrites a struct deserialized by serde so that a field whose value fails
/// to deserialize takes the value the struct's [`Default`] gives it instead
/// of failing the whole struct, and the error is logged at error level with
/// `log::error!` as `error deserializing field 'name': {err}`.
///
/// **Write `#[deserialize_default_on_error]` above
/// `#[derive(serde::Deserialize)]`**, as in the example below. Attributes
/// expand in the order written: below the derive, this attribute gets the
/// struct after serde's derive has read it unchanged, with the derive gone
/// from its input. When no derive follows it, it fails with
/// "#[deserialize_default_on_error] must be written above
/// #[derive(serde::Deserialize)]: no derive follows it, so serde's derive
/// never sees the rewritten fields"; when another derive follows it (say
/// `#[derive(Debug)]`) it cannot tell, and the fields never fall back.
///
/// Requires of the using crate:
///
/// - a `Default` implementation for the struct (each fallback builds a fresh
///   default value and takes its field);
/// - serde's derive written *after* this attribute, so that it sees the
///   rewritten fields: `#[deserialize_default_on_error]` first, then
///   `#[derive(serde::Deserialize)]`;
/// - the `serde` and `log` packages as dependencies: the generated code
///   names `::serde` and `::log`. Without a logger installed the errors are
///   dropped silently.
///
/// ```
/// use vantrelo_proc_macros::deserialize_default_on_error;
///
/// #[deserialize_default_on_error]
/// #[derive(Debug, PartialEq, serde::Deserialize)]
/// #[serde(default)]
/// struct Config {
///     port: u16,
///     name: String,
/// }
///
/// impl Default for Config {
///     fn default() -> Self {
///         Config { port: 8080, name: "edge".into() }
///     }
/// }
///
/// // `port` is out of range: it falls back to 8080 and the error is logged.
/// let config: Config = toml::from_str("port = 70000\nname = \"web\"").unwrap();
/// assert_eq!(config, Config { port: 8080, name: "web".into() });
/// ```
///
/// Before the struct, each field gets a private function
/// `__deserialize_Config_port_default_on_error` (for a raw name such as
/// `r#type`, the bare word `type`), and the field gets
/// `#[serde(deserialize_with = "...")]` after its own attributes; a field
/// under `#[cfg(...)]` puts the same `cfg` on its function, and one under
/// `#[cfg_attr(predicate, cfg(...), ...)]` the same `cfg_attr` holding only
/// its `cfg`s. The struct keeps
/// its attributes, visibilities and doc comments.
///
/// A field falls back whole: one bad element of a `Vec` replaces the whole
/// list, and an `Option` field gets no special treatment. Because every
/// field has `deserialize_with`, serde reports a missing field as an error,
/// `Option` fields included, unless the struct or the field has
/// `#[serde(default)]`. A field must not carry its own `deserialize_with`,
/// and its type must not name `Self` (the functions are free functions).
///
/// The struct is re-emitted with a brace body and without its where clause;
/// a unit struct becomes `struct S {}`. Fails on anything but a struct
/// ("macro can only be applied to struct definitions"), on generic
/// parameters ("macro does not support structs with generic parameters") and
/// on tuple fields ("macro does not support structs with unnamed fields").
/// The attribute's arguments are ignored: `#[deserialize_default_on_error(x)]`
/// expands like the bare attribute.
#[proc_macro_attribute]
pub fn deserialize_default_on_error(_arguments: TokenStream, item: TokenStream) -> TokenStream {
    bridge::expand("deserialize_default_on_error", item)
}
