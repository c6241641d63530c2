// `skip` does not excuse a bad word after it in the same list.
use vantrelo_proc_macros::{CustomValueEnum, EnumDisplay};

#[derive(EnumDisplay, CustomValueEnum)]
enum Mode {
    Fast,
    #[value_enum(skip, hidden)]
    Slow,
}

fn main() {}
