//! ConfigDisplay's generated code, compiled and run.

use std::fmt;
use std::path::PathBuf;
use vantrelo_proc_macros::ConfigDisplay;

#[derive(ConfigDisplay)]
struct Config {
    foo: u32,
    bar: String,
}

#[derive(Debug)]
#[allow(dead_code)]
struct NotDisplay(String);

#[derive(ConfigDisplay)]
struct WithDebug {
    bar: bool,
    #[cfg_display(debug_fmt)]
    baz: NotDisplay,
}

#[derive(ConfigDisplay)]
struct Inner {
    foo: u32,
}

#[derive(ConfigDisplay)]
struct Outer {
    bar: u32,
    #[cfg_display(indent_nested)]
    inner: Inner,
    baz: u32,
}

#[derive(ConfigDisplay)]
struct FlatOuter {
    bar: u32,
    inner: Inner,
}

#[derive(ConfigDisplay)]
struct Deep {
    #[cfg_display(indent_nested)]
    outer: Outer,
}

#[derive(ConfigDisplay)]
struct Optional {
    a: Option<String>,
    b: Option<u32>,
    #[cfg_display(debug_fmt)]
    c: Option<String>,
}

#[derive(ConfigDisplay)]
struct Paths {
    #[cfg_display(path)]
    dir: PathBuf,
    #[cfg_display(path)]
    cache: Option<PathBuf>,
    #[cfg_display(skip)]
    #[allow(dead_code)]
    secret: String,
}

#[derive(ConfigDisplay)]
struct Generic<'a, T: Clone, const N: usize>
where
    T: PartialEq,
{
    label: &'a str,
    #[cfg_display(debug_fmt)]
    values: [T; N],
    one: T,
}

fn printed(value: &impl fmt::Display) -> String {
    format!("config: {value}")
}

#[test]
fn prints_one_line_per_field_after_a_line_feed() {
    let cases = [
        (
            printed(&Config {
                foo: 5,
                bar: "asdf".into(),
            }),
            "config: \n  foo: 5\n  bar: asdf",
        ),
        (
            printed(&WithDebug {
                bar: true,
                baz: NotDisplay("fdsa".into()),
            }),
            "config: \n  bar: true\n  baz: NotDisplay(\"fdsa\")",
        ),
        (printed(&Inner { foo: 7 }), "config: \n  foo: 7"),
    ];
    for (text, expected) in cases {
        assert_eq!(text, expected);
    }
}

#[test]
fn nested_values_are_shifted_only_with_indent_nested() {
    let outer = Outer {
        bar: 3,
        inner: Inner { foo: 4 },
        baz: 5,
    };
    assert_eq!(
        printed(&outer),
        "config: \n  bar: 3\n  inner: \n    foo: 4\n  baz: 5"
    );
    let flat = FlatOuter {
        bar: 3,
        inner: Inner { foo: 4 },
    };
    assert_eq!(printed(&flat), "config: \n  bar: 3\n  inner: \n  foo: 4");
    let deep = Deep { outer };
    assert_eq!(
        printed(&deep),
        "config: \n  outer: \n    bar: 3\n    inner: \n      foo: 4\n    baz: 5"
    );
}

#[test]
fn options_print_their_value_or_none() {
    let some = Optional {
        a: Some("hello".into()),
        b: Some(3),
        c: Some("q".into()),
    };
    assert_eq!(printed(&some), "config: \n  a: hello\n  b: 3\n  c: \"q\"");
    let none = Optional {
        a: Some("hello".into()),
        b: None,
        c: None,
    };
    assert_eq!(
        printed(&none),
        "config: \n  a: hello\n  b: <None>\n  c: <None>"
    );
}

#[test]
fn paths_print_through_display_and_skipped_fields_not_at_all() {
    let paths = Paths {
        dir: PathBuf::from("/etc/app"),
        cache: Some(PathBuf::from("/var/cache")),
        secret: "hunter2".into(),
    };
    assert_eq!(
        printed(&paths),
        "config: \n  dir: /etc/app\n  cache: /var/cache"
    );
    let no_cache = Paths {
        cache: None,
        ..paths
    };
    assert_eq!(
        printed(&no_cache),
        "config: \n  dir: /etc/app\n  cache: <None>"
    );
}

#[test]
fn generic_structs_print_with_bounded_parameters() {
    let value = Generic {
        label: "xs",
        values: [1, 2],
        one: 9,
    };
    assert_eq!(
        printed(&value),
        "config: \n  label: xs\n  values: [1, 2]\n  one: 9"
    );
}

/// Items built by macro_rules carry invisible groups around fragments; the
/// generics they hold must still render.
macro_rules! config_struct {
    ($vis:vis $name:ident<$l:lifetime, $t:ident> { $field:ident: $ty:ty, $other:ident }) => {
        #[derive(ConfigDisplay)]
        $vis struct $name<$l, $t: Clone> {
            $field: $ty,
            $other: Option<$t>,
        }
    };
}
config_struct!(pub Fragmented<'a, T> { name: &'a str, value });

#[test]
fn structs_from_macro_rules_print() {
    let value = Fragmented {
        name: "n",
        value: Some(4),
    };
    assert_eq!(printed(&value), "config: \n  name: n\n  value: 4");
}

/// A `$t:ty` fragment reaches the derive wrapped in an invisible group; an
/// `Option<...>` inside it is still printed as an optional value (a plain
/// `Option<String>` field would not compile: `Option` has no `Display`).
macro_rules! config_with_types {
    ($name:ident { $($field:ident: $t:ty),* }) => {
        #[derive(ConfigDisplay)]
        struct $name {
            $($field: $t,)*
        }
    };
}
config_with_types!(Typed { proxy: Option<String>, port: u16, retries: Option<u8> });

#[test]
fn option_types_from_macro_rules_fragments_print_as_options() {
    let value = Typed {
        proxy: None,
        port: 80,
        retries: Some(3),
    };
    assert_eq!(
        printed(&value),
        "config: \n  proxy: <None>\n  port: 80\n  retries: 3"
    );
}

/// Generics with every shape the renderings must carry: lifetime bounds,
/// `?Sized`, `Fn(..) -> ..` and `for<'a>` bounds, a trailing `+`, a const
/// parameter with a block default, and a where clause with a trailing comma.
/// rustc checks the generated impl even though no `F` can satisfy both `Fn`
/// and the added Display + Debug bounds; `Tricky` with a displayable `F` is
/// printed below as `Plain`, without the `Fn` bound.
#[derive(ConfigDisplay)]
#[allow(dead_code)]
pub(crate) struct Tricky<
    'a,
    'b: 'a,
    T: ?Sized + fmt::Display + 'a,
    F: Fn(u8) -> u8,
    const N: usize = { 1 + 2 },
> where
    for<'c> &'c T: fmt::Display,
    F: Clone,
{
    pub(crate) text: &'a T,
    #[cfg_display(skip)]
    _other: &'b str,
    #[cfg_display(debug_fmt)]
    items: [u8; N],
    #[cfg_display(skip)]
    _f: F,
}

/// The same shapes, minus the `Fn` bound, printed.
#[derive(ConfigDisplay)]
struct Plain<'a, 'b: 'a, T: ?Sized + fmt::Display + 'a, U: Clone, const N: usize = { 1 + 2 }>
where
    for<'c> &'c T: fmt::Display,
    U: Copy,
{
    text: &'a T,
    #[cfg_display(skip)]
    _other: &'b str,
    #[cfg_display(debug_fmt)]
    items: [u8; N],
    unit: U,
}

#[test]
fn tricky_generics_render_into_a_working_impl() {
    let value: Plain<'_, '_, str, u8> = Plain {
        text: "t",
        _other: "o",
        items: [1, 2, 3],
        unit: 7,
    };
    assert_eq!(
        printed(&value),
        "config: \n  text: t\n  items: [1, 2, 3]\n  unit: 7"
    );
}

#[test]
fn the_attribute_written_raw_is_read_too() {
    // rustc takes `r#cfg_display` for the helper attribute itself.
    #[derive(ConfigDisplay)]
    struct Raw {
        #[r#cfg_display(skip)]
        #[allow(dead_code)]
        secret: String,
        #[r#cfg_display(debug_fmt)]
        name: String,
    }
    let raw = Raw {
        secret: "hunter2".into(),
        name: "a".into(),
    };
    assert_eq!(printed(&raw), "config: \n  name: \"a\"");
}
