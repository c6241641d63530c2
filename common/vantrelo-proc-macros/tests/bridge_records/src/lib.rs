//! `malformed!(case tokens...)` runs the macro crate's bridge on `tokens...`
//! against a stand-in for the C++ core whose output for `case` is one kind
//! of malformed record list (see `CASES`). The bridge must panic with
//! "vantrelo core bug: ...", which rustc shows for each use.

#[path = "../../../src/bridge.rs"]
mod bridge;

use proc_macro::{TokenStream, TokenTree};

use bridge::{
    Expansion, Record, GROUP_CLOSE, GROUP_OPEN, IDENT, LITERAL, LIT_INTEGER, LIT_INTEGER_USIZE,
    LIT_SOURCE, OUT_COPY as COPY, OUT_SOURCE as SOURCE, PUNCT, STATUS_OK,
};

const PARENTHESIS: u8 = 0;
const BRACE: u8 = 1;

/// A record of the given kind, flag and value over `text[start..start + len]`.
const fn record(kind: u8, flag: u8, value: u32, start: u32, len: u32) -> Record {
    Record {
        kind,
        flag,
        reserved: 0,
        value,
        text_start: start,
        text_len: len,
    }
}

/// Each case: its name, the output text and records. Copies refer to the
/// records of the input written after the name.
const CASES: &[(&str, &[u8], &[Record])] = &[
    ("unknown_record", b"", &[record(9, 0, 0, 0, 0)]),
    ("unknown_delimiter", b"", &[record(GROUP_OPEN, 7, 0, 0, 0)]),
    (
        "close_without_open",
        b"",
        &[record(GROUP_CLOSE, BRACE, 0, 0, 0)],
    ),
    (
        "close_with_another_delimiter",
        b"",
        &[
            record(GROUP_OPEN, PARENTHESIS, 0, 0, 0),
            record(GROUP_CLOSE, BRACE, 0, 0, 0),
        ],
    ),
    ("unclosed_group", b"", &[record(GROUP_OPEN, BRACE, 0, 0, 0)]),
    ("copy_of_a_missing_tree", b"", &[record(COPY, 0, 99, 0, 0)]),
    ("copy_of_a_group_close", b"", &[record(COPY, 1, 2, 0, 0)]),
    (
        "copy_after_the_last",
        b"",
        &[record(COPY, 1, 0, 0, 0), record(COPY, 0, 0, 0, 0)],
    ),
    ("text_out_of_range", b"ab", &[record(IDENT, 0, 0, 1, 5)]),
    (
        "text_splitting_a_character",
        "é".as_bytes(),
        &[record(IDENT, 0, 0, 0, 1)],
    ),
    ("text_not_utf8", b"\xff", &[record(IDENT, 0, 0, 0, 1)]),
    (
        "punct_not_a_punct",
        b"",
        &[record(PUNCT, 0, 'a' as u32, 0, 0)],
    ),
    (
        "punct_not_a_character",
        b"",
        &[record(PUNCT, 0, 0xD800, 0, 0)],
    ),
    ("unknown_literal_kind", b"1", &[record(LITERAL, 9, 0, 0, 1)]),
    (
        "integer_not_decimal",
        b"1x",
        &[record(LITERAL, LIT_INTEGER, 0, 0, 2)],
    ),
    (
        "integer_above_u128",
        b"340282366920938463463374607431768211456",
        &[record(LITERAL, LIT_INTEGER, 0, 0, 39)],
    ),
    (
        "usize_above_usize_max",
        b"18446744073709551616",
        &[record(LITERAL, LIT_INTEGER_USIZE, 0, 0, 20)],
    ),
    (
        "source_literal_of_two_tokens",
        b"1 2",
        &[record(LITERAL, LIT_SOURCE, 0, 0, 3)],
    ),
    (
        "source_text_unbalanced",
        b"(a",
        &[record(SOURCE, 0, 0, 0, 2)],
    ),
];

/// The stand-in for the core's entry: the records of the case named `name`,
/// handed out of `CASES` itself, which lives as long as the program.
///
/// # Safety
/// As the core's: `name` holds `name_len` bytes and `out` is writable.
#[unsafe(no_mangle)]
unsafe extern "C" fn vt_expand(
    name: *const u8,
    name_len: usize,
    _records: *const Record,
    _record_count: usize,
    _text: *const u8,
    _text_len: usize,
    out: *mut Expansion,
) {
    // SAFETY: the bridge passes its `&str` name as pointer and length.
    let name = unsafe { std::slice::from_raw_parts(name, name_len) };
    let (_, text, records) = CASES
        .iter()
        .find(|(case, _, _)| case.as_bytes() == name)
        .expect("a case of CASES");
    let expansion = Expansion {
        status: STATUS_OK,
        records: records.as_ptr(),
        record_count: records.len(),
        text: text.as_ptr(),
        text_len: text.len(),
        owner: std::ptr::null_mut(),
    };
    // SAFETY: the bridge hands a valid place for the expansion.
    unsafe { out.write(expansion) };
}

/// Nothing to free: every expansion points into `CASES`.
#[unsafe(no_mangle)]
extern "C" fn vt_expansion_free(_expansion: *mut Expansion) {}

/// `malformed!(case tokens...)`: the bridge on `tokens...` with the records
/// of `case`.
#[proc_macro]
pub fn malformed(input: TokenStream) -> TokenStream {
    let mut trees = input.into_iter();
    let Some(TokenTree::Ident(case)) = trees.next() else {
        panic!("malformed! takes a case name first");
    };
    bridge::expand(&case.to_string(), trees.collect())
}
