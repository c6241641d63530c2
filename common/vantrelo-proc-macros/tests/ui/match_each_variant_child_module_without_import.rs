use vantrelo_proc_macros::MatchEachVariantMacro;

#[derive(MatchEachVariantMacro)]
enum Number {
    Small(u16),
    Large(u32),
}

// The macro is visible in a child module declared later, but its arms name
// `Number` as written: without `use super::Number;` it is not in scope.
mod child {
    pub fn widened(number: &super::Number) -> u64 {
        match_each_variant!(*number, n => u64::from(n))
    }
}

fn main() {
    let _ = child::widened(&Number::Small(1));
    let _ = Number::Large(2);
}
