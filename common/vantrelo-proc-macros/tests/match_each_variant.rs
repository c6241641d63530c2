//! MatchEachVariantMacro's generated `match_each_variant!`, called where
//! textual scoping makes it visible: after the derive in the same module,
//! inside the enum's own impl blocks and in a child module declared later.

use vantrelo_proc_macros::MatchEachVariantMacro;

// Declared before `Example`, whose macro is therefore not in scope here: two
// derived macros in one textual scope would be ambiguous.
mod texts {
    #[derive(vantrelo_proc_macros::MatchEachVariantMacro)]
    pub enum Text {
        Owned(String),
        Borrowed(&'static str),
    }

    pub fn len(text: &Text) -> usize {
        match_each_variant!(text, t => t.len())
    }
}

#[derive(Debug, Clone, Copy, PartialEq, MatchEachVariantMacro)]
enum Example {
    A(u16),
    B(u32),
    C(u64),
}

// One expression serves every field type, so for the `u64` arm the
// conversion changes nothing.
#[allow(clippy::useless_conversion)]
impl Example {
    fn widened_plus_20(&self) -> u64 {
        match_each_variant!(*self, number => u64::from(number) + 20)
    }

    fn plus_20(self) -> Self {
        match_each_variant!(self, number => :variant(number + 20))
    }
}

impl std::fmt::Display for Example {
    fn fmt(&self, f: &mut std::fmt::Formatter<'_>) -> std::fmt::Result {
        match_each_variant!(self, value => write!(f, "{value}"))
    }
}

fn bits(value: Example) -> u32 {
    match_each_variant!(value, v => v.count_ones() + v.leading_zeros())
}

mod child {
    use super::Example;

    pub fn doubled(value: Example) -> Example {
        match_each_variant!(value, n => :variant(n * 2))
    }

    #[allow(clippy::useless_conversion)]
    pub fn as_u64(value: &Example) -> u64 {
        match_each_variant!(*value, n => n.into())
    }
}

#[test]
fn the_plain_form_evaluates_one_expression_for_every_variant() {
    let cases = [
        (Example::A(1), 21),
        (Example::B(70_000), 70_020),
        (Example::C(u64::MAX - 20), u64::MAX),
    ];
    for (value, expected) in cases {
        assert_eq!(value.widened_plus_20(), expected);
        assert_eq!(child::as_u64(&value) + 20, expected);
    }
    assert_eq!(Example::B(7).to_string(), "7");
    // Each arm sees its own field type: the widths differ.
    assert_eq!(
        [
            bits(Example::A(1)),
            bits(Example::B(1)),
            bits(Example::C(1))
        ],
        [16, 32, 64]
    );
}

#[test]
fn the_variant_form_wraps_the_result_in_the_same_variant() {
    let cases = [
        (Example::A(1), Example::A(21), Example::A(2)),
        (Example::B(5), Example::B(25), Example::B(10)),
        (Example::C(9), Example::C(29), Example::C(18)),
    ];
    for (value, plus_20, doubled) in cases {
        assert_eq!(value.plus_20(), plus_20);
        assert_eq!(child::doubled(value), doubled);
    }
}

#[test]
fn an_enum_in_a_module_declared_earlier_gets_its_own_macro() {
    assert_eq!(texts::len(&texts::Text::Owned("abc".into())), 3);
    assert_eq!(texts::len(&texts::Text::Borrowed("ab")), 2);
}
