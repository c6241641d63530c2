use vantrelo_proc_macros::MatchEachVariantMacro;

#[derive(MatchEachVariantMacro)]
enum Number {
    A(u16),
    B(u32, u32),
}

fn main() {}
