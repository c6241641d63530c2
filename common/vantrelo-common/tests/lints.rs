//! `PartialClone`'s output compiled under `-D warnings` and
//! `single_use_lifetimes` (and clippy's pedantic group, under `cargo
//! clippy`), naming deprecated types, variants and fields. A warning fails
//! this file's build.

#![deny(single_use_lifetimes, warnings)]
#![warn(clippy::pedantic)]

use vantrelo_common::frontend::PartialClone;

#[derive(Debug, PartialEq, PartialClone)]
struct Settings {
    port: u16,
    #[deprecated]
    #[partial_clone(default)]
    hits: u64,
}

#[derive(Debug, PartialEq, PartialClone)]
enum Job {
    Idle,
    #[deprecated]
    Running(String),
    Waiting {
        #[deprecated]
        since: u64,
    },
}

#[deprecated]
#[derive(Debug, PartialEq, PartialClone)]
struct Old(u8);

/// One lifetime, used once in the impl header the derive writes
/// (`impl<'a> PartialClone for Borrowed<'a>`).
#[derive(Debug, PartialEq, PartialClone)]
struct Borrowed<'a> {
    text: &'a str,
}

#[test]
#[allow(deprecated)]
fn the_generated_impls_work_beside_deprecated_items() {
    let settings = Settings { port: 80, hits: 5 };
    assert_eq!(settings.partial_clone(), Settings { port: 80, hits: 0 });
    let job = Job::Running("build".into());
    assert_eq!(job.partial_clone(), job);
    assert_eq!(
        Job::Waiting { since: 3 }.partial_clone(),
        Job::Waiting { since: 3 }
    );
    assert_eq!(Job::Idle.partial_clone(), Job::Idle);
    assert_eq!(Old(1).partial_clone(), Old(1));
    let borrowed = Borrowed { text: "x" };
    assert_eq!(borrowed.partial_clone(), borrowed);
}
