use vantrelo_common::frontend::PartialClone;

#[derive(PartialClone)]
enum Event {
    Open { id: u32 },
    Data(#[partial_clone(default, partial)] Vec<u8>),
}

fn main() {}
