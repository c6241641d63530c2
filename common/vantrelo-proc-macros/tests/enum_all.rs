//! EnumAll's generated code, compiled and run.

use vantrelo_proc_macros::{EnumAll, EnumDisplay};

#[derive(Debug, Clone, Copy, PartialEq, EnumAll, EnumDisplay)]
enum Example {
    VariantA,
    VariantB,
    VariantC,
}

#[derive(Debug, Clone, Copy, PartialEq, EnumAll)]
#[repr(u8)]
enum Discriminated {
    B = 2,
    A = 1,
    C = 0,
    D = 7,
}

#[test]
fn all_holds_every_variant_in_declaration_order() {
    assert_eq!(
        Example::ALL,
        [Example::VariantA, Example::VariantB, Example::VariantC]
    );
    let names: Vec<&str> = Example::ALL.iter().map(Example::to_str).collect();
    assert_eq!(names, ["VariantA", "VariantB", "VariantC"]);
}

#[test]
fn discriminants_do_not_change_the_order() {
    assert_eq!(
        Discriminated::ALL,
        [
            Discriminated::B,
            Discriminated::A,
            Discriminated::C,
            Discriminated::D
        ]
    );
    let values: Vec<u8> = Discriminated::ALL.iter().map(|&d| d as u8).collect();
    assert_eq!(values, [2, 1, 0, 7]);
}

#[test]
fn the_length_is_part_of_the_type() {
    let all: [Example; 3] = Example::ALL;
    let discriminated: [Discriminated; 4] = Discriminated::ALL;
    const LEN: usize = Discriminated::ALL.len();
    assert_eq!((all.len(), discriminated.len(), LEN), (3, 4, 4));
}

#[test]
fn all_is_public_and_may_be_empty() {
    mod inner {
        #[derive(vantrelo_proc_macros::EnumAll)]
        pub(super) enum Never {}
    }
    let none: [inner::Never; 0] = inner::Never::ALL;
    assert!(none.is_empty());
}
