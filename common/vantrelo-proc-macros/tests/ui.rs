//! The exact messages rustc shows for failed expansions, and the spans of
//! errors inside generated code. Regenerate the .stderr files with
//! `TRYBUILD=overwrite cargo test --test ui` and review the diff.

#[test]
fn ui() {
    let t = trybuild::TestCases::new();
    t.compile_fail("tests/ui/*.rs");
}
