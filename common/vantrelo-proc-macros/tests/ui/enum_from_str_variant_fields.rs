use vantrelo_proc_macros::EnumFromStr;

#[derive(EnumFromStr)]
enum Foo {
    A,
    B(u8),
    C { x: u8 },
}

fn main() {}
