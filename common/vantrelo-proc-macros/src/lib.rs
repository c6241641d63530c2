//! Derive and attribute macros whose expansion logic lives in a C++ core.
//!
//! This crate is only the registry: each macro below forwards its item,
//! unchanged, to the core through `bridge` and returns the core's output.
//! It has no dependencies besides the compiler's `proc_macro`, so it adds
//! almost nothing to a user's build time.
//!
//! Every failure is reported as the macro's panic message, which rustc shows
//! under the failed derive as `help: message: ...`.

mod bridge;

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

/// Derives `::bincode::Encode` writing nothing.
#[proc_macro_derive(FakeEncode)]
pub fn fake_encode(input: TokenStream) -> TokenStream {
    bridge::expand("FakeEncode", input)
}

/// Derives `::bincode::Decode` and `::bincode::BorrowDecode` reading nothing
/// and returning `Self::default()`.
#[proc_macro_derive(FakeDecode)]
pub fn fake_decode(input: TokenStream) -> TokenStream {
    bridge::expand("FakeDecode", input)
}

/// Derives `::vantrelo_common::frontend::PartialClone`.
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
/// after the derive, in the same module and in modules declared after it.
/// Its name is fixed, so two enums deriving it must not share a scope: a
/// call would be ambiguous. Fails on a struct or union ("S is not an enum"),
/// on a unit or braced variant ("E::A should have unnamed fields") and on a
/// tuple variant of another number of fields ("assertion `left == right`
/// failed: E::A has 2 unnamed fields, expected 1", then the two values on
/// lines of their own, as `assert_eq!` writes them).
#[proc_macro_derive(MatchEachVariantMacro)]
pub fn match_each_variant_macro(input: TokenStream) -> TokenStream {
    bridge::expand("MatchEachVariantMacro", input)
}

/// Rewrites a serde-deserialized struct so that a field that fails to
/// deserialize falls back to its default value. The attribute's own
/// arguments are ignored.
#[proc_macro_attribute]
pub fn deserialize_default_on_error(_arguments: TokenStream, item: TokenStream) -> TokenStream {
    bridge::expand("deserialize_default_on_error", item)
}
