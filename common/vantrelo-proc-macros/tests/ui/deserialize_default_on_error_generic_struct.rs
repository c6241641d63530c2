use vantrelo_proc_macros::deserialize_default_on_error;

#[deserialize_default_on_error]
#[derive(Default, serde::Deserialize)]
struct Wrapper<T> {
    value: T,
}

fn main() {}
