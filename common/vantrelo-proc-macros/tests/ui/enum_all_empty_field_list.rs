// EnumFromStr and EnumDisplay accept `B()`; EnumAll wants a unit variant.
use vantrelo_proc_macros::EnumAll;

#[derive(EnumAll)]
enum Foo {
    A,
    B(),
}

fn main() {}
