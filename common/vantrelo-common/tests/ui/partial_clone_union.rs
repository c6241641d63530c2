use vantrelo_common::frontend::PartialClone;

#[derive(PartialClone)]
union Raw {
    #[partial_clone(bogus)]
    a: u8,
    b: u16,
}

fn main() {}
