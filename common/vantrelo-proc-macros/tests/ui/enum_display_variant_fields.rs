use vantrelo_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
enum Foo {
    A,
    B(u8),
    C { x: u8 },
}

fn main() {}
