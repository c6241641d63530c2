//! EnumDisplay's generated code, compiled and run.

use vantrelo_proc_macros::EnumDisplay;

#[derive(Debug, Clone, Copy, PartialEq, EnumDisplay)]
#[allow(non_camel_case_types)]
enum Example {
    VariantA,
    VariantB,
    Snake_Case_Name,
    WithDiscriminant = 5,
    r#Type,
}

#[test]
fn to_str_and_display_give_the_name_as_written() {
    let cases = [
        (Example::VariantA, "VariantA"),
        (Example::VariantB, "VariantB"),
        (Example::Snake_Case_Name, "Snake_Case_Name"),
        (Example::WithDiscriminant, "WithDiscriminant"),
        (Example::r#Type, "r#Type"),
    ];
    for (value, name) in cases {
        assert_eq!(value.to_str(), name);
        assert_eq!(value.to_string(), name);
        assert_eq!(format!("{value}"), name);
    }
}

#[test]
fn display_ignores_width_fill_and_alignment() {
    assert_eq!(format!("{:>8}", Example::VariantA), "VariantA");
    assert_eq!(format!("[{:*^12}]", Example::VariantB), "[VariantB]");
    assert_eq!(format!("{:<20}|", Example::VariantA), "VariantA|");
}

#[test]
fn to_str_is_public_and_static_whatever_the_enum_visibility() {
    mod inner {
        #[derive(vantrelo_proc_macros::EnumDisplay)]
        pub(super) enum Private {
            Only,
        }
    }
    let name: &'static str = inner::Private::Only.to_str();
    assert_eq!(name, "Only");
}

/// Items built by macro_rules arrive wrapped in invisible groups.
macro_rules! make_enum {
    ($vis:vis $name:ident { $($variant:ident),* }) => {
        #[derive(EnumDisplay)]
        $vis enum $name { $($variant),* }
    };
}
make_enum!(pub Generated { First, Second });

#[test]
fn enums_from_macro_rules_expand() {
    assert_eq!(Generated::Second.to_str(), "Second");
    assert_eq!(Generated::First.to_string(), "First");
}
