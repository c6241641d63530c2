//! FakeEncode and FakeDecode: a field that bincode skips on the way out and
//! fills with its default on the way back.

use std::collections::HashMap;
use vantrelo_proc_macros::{FakeDecode, FakeEncode};

/// A lookup cache rebuilt at run time; never worth saving.
#[derive(Debug, Default, FakeEncode, FakeDecode)]
struct LookupCache<'a> {
    entries: HashMap<&'a str, u32>,
    last: Option<&'a str>,
}

/// A saved session: its cache takes no bytes.
#[derive(Debug, bincode::Encode, bincode::Decode)]
struct Session<'a> {
    user: String,
    visits: u32,
    cache: LookupCache<'a>,
}

pub fn show() {
    let mut cache = LookupCache::default();
    cache.entries.insert("home", 3);
    cache.last = Some("home");
    let session = Session {
        user: "ada".into(),
        visits: 12,
        cache,
    };
    let config = bincode::config::standard();
    let bytes = bincode::encode_to_vec(&session, config).expect("encodes");
    let without_cache =
        bincode::encode_to_vec((&session.user, session.visits), config).expect("encodes");
    let (back, _): (Session, usize) = bincode::decode_from_slice(&bytes, config).expect("decodes");

    println!("\nFakeEncode / FakeDecode:");
    println!("  before: {session:?}");
    println!(
        "  encoded: {bytes:?} (the same bytes as without the cache: {})",
        bytes == without_cache
    );
    println!("  after:  {back:?}");
}
