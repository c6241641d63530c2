use vantrelo_common::frontend::PartialClone;

#[derive(PartialClone)]
struct Session {
    user: String,
    #[partial_clone(clone)]
    cache: Vec<u8>,
}

fn main() {}
