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

/// Derives [`FromStr`](std::str::FromStr) for an enum of fieldless variants.
#[proc_macro_derive(EnumFromStr)]
pub fn enum_from_str(input: TokenStream) -> TokenStream {
    bridge::expand("EnumFromStr", input)
}

/// Derives the associated constant `ALL` holding every variant in order.
#[proc_macro_derive(EnumAll)]
pub fn enum_all(input: TokenStream) -> TokenStream {
    bridge::expand("EnumAll", input)
}

/// Derives `::clap::ValueEnum`, each variant's accepted value its name.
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

/// Derives the declarative macro `match_each_variant!` for an enum of
/// one-field variants.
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
