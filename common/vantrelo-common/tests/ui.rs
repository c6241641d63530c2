//! The exact messages rustc shows for PartialClone derives that fail.
//! Regenerate the .stderr files with
//! `TRYBUILD=overwrite cargo test -p vantrelo-common --test ui` and review
//! the diff.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
