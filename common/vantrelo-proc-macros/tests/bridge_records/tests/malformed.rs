//! Every kind of malformed output record ends the expansion with "vantrelo
//! core bug: ...". Regenerate the .stderr file with
//! `TRYBUILD=overwrite cargo test -p vantrelo-bridge-records` and review it.

#[test]
fn malformed_records_are_core_bugs() {
    trybuild::TestCases::new().compile_fail("tests/malformed/*.rs");
}
