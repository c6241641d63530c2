// The copied enum name keeps its span: the error inside the generated
// impl points at the user's own `Foo`, not at the derive.
use vantrelo_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
enum Foo<T> {
    A,
}

fn main() {}
