use vantrelo_proc_macros::EnumDisplay;

#[derive(EnumDisplay)]
struct Foo {
    a: u8,
}

fn main() {}
