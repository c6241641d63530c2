//! Moves tokens between `proc_macro` and the C++ core.
//!
//! In: the item is walked once, iteratively, into flat records (see
//! `src/abi.h`) and a text buffer; the original trees are kept beside them so
//! that any record can be copied back with its span. Out: the core's records
//! are rebuilt into trees, one `Vec` per group collected once. Made tokens get
//! `Span::call_site()`; literals use the typed constructors. A failure becomes
//! a panic with exactly the core's message, which rustc shows as
//! "help: message: ...".

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::ffi::c_void;

/// Mirrors `vt_record` in `src/abi.h`.
#[repr(C)]
#[derive(Clone, Copy)]
struct Record {
    kind: u8,
    flag: u8,
    reserved: u16,
    value: u32,
    text_start: u32,
    text_len: u32,
}

const _: () = assert!(std::mem::size_of::<Record>() == 16);

/// Mirrors `vt_expansion` in `src/abi.h`.
#[repr(C)]
struct Expansion {
    status: u32,
    records: *const Record,
    record_count: usize,
    text: *const u8,
    text_len: usize,
    owner: *mut c_void,
}

unsafe extern "C" {
    fn vt_expand(
        name: *const u8,
        name_len: usize,
        records: *const Record,
        record_count: usize,
        text: *const u8,
        text_len: usize,
        out: *mut Expansion,
    );
    fn vt_expansion_free(expansion: *mut Expansion);
}

const IDENT: u8 = 0;
const PUNCT: u8 = 1;
const LITERAL: u8 = 2;
const GROUP_OPEN: u8 = 3;
const GROUP_CLOSE: u8 = 4;
const OUT_COPY: u8 = 5;

const LIT_STRING: u8 = 0;
const LIT_INTEGER: u8 = 1;
const LIT_INTEGER_USIZE: u8 = 2;
const LIT_SOURCE: u8 = 3;

const STATUS_OK: u32 = 0;

fn delimiter_code(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

fn delimiter_of(code: u8) -> Delimiter {
    match code {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => panic!("vantrelo core bug: unknown delimiter {code}"),
    }
}

/// The flattened input: records, their texts, and the tree each record
/// starts (`None` for group closes).
struct Input {
    records: Vec<Record>,
    text: String,
    trees: Vec<Option<TokenTree>>,
}

impl Input {
    fn push(&mut self, kind: u8, flag: u8, value: u32, text: &str, tree: Option<TokenTree>) {
        self.records.push(Record {
            kind,
            flag,
            reserved: 0,
            value,
            text_start: self.text.len() as u32,
            text_len: text.len() as u32,
        });
        self.text.push_str(text);
        self.trees.push(tree);
    }
}

fn flatten(stream: TokenStream) -> Input {
    let mut input = Input {
        records: Vec::new(),
        text: String::new(),
        trees: Vec::new(),
    };
    // Each level: the iterator over its trees and the index of its open record.
    let mut levels = vec![(stream.into_iter(), usize::MAX)];
    while let Some((trees, open)) = levels.last_mut() {
        let Some(tree) = trees.next() else {
            let open = *open;
            levels.pop();
            if open != usize::MAX {
                let close = input.records.len();
                let flag = input.records[open].flag;
                input.records[open].value = close as u32;
                input.push(GROUP_CLOSE, flag, 0, "", None);
            }
            continue;
        };
        match &tree {
            TokenTree::Group(group) => {
                let index = input.records.len();
                let inner = group.stream();
                input.push(
                    GROUP_OPEN,
                    delimiter_code(group.delimiter()),
                    0,
                    "",
                    Some(tree),
                );
                levels.push((inner.into_iter(), index));
            }
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                let raw = u8::from(text.starts_with("r#"));
                input.push(IDENT, raw, 0, &text, Some(tree));
            }
            TokenTree::Punct(punct) => {
                let joint = u8::from(punct.spacing() == Spacing::Joint);
                input.push(PUNCT, joint, punct.as_char() as u32, "", Some(tree));
            }
            TokenTree::Literal(literal) => {
                let text = literal.to_string();
                input.push(LITERAL, 0, 0, &text, Some(tree));
            }
        }
    }
    input
}

fn literal(kind: u8, text: &str) -> Literal {
    let span = Span::call_site();
    let mut literal = match kind {
        LIT_STRING => Literal::string(text),
        LIT_INTEGER => Literal::u128_unsuffixed(parse_integer(text)),
        LIT_INTEGER_USIZE => Literal::usize_suffixed(parse_integer(text) as usize),
        LIT_SOURCE => text
            .parse()
            .unwrap_or_else(|_| panic!("vantrelo core bug: bad literal {text:?}")),
        _ => panic!("vantrelo core bug: unknown literal kind {kind}"),
    };
    literal.set_span(span);
    literal
}

fn parse_integer(text: &str) -> u128 {
    text.parse()
        .unwrap_or_else(|_| panic!("vantrelo core bug: bad integer {text:?}"))
}

/// Rebuilds the core's output into trees. An input tree copied for the last
/// time is moved rather than cloned, since cloning a group is a round trip.
fn rebuild(records: &[Record], text: &[u8], mut input: Input) -> TokenStream {
    let mut uses = vec![0u32; input.trees.len()];
    for record in records.iter().filter(|r| r.kind == OUT_COPY) {
        uses[record.value as usize] += 1;
    }
    let call_site = Span::call_site();
    let text_of = |r: &Record| {
        let bytes = &text[r.text_start as usize..(r.text_start + r.text_len) as usize];
        std::str::from_utf8(bytes).expect("vantrelo core bug: output text is not UTF-8")
    };
    let mut levels: Vec<(Delimiter, Vec<TokenTree>)> = vec![(Delimiter::None, Vec::new())];
    for record in records {
        let tree = match record.kind {
            IDENT => {
                let name = text_of(record);
                TokenTree::Ident(if record.flag != 0 {
                    Ident::new_raw(name, call_site)
                } else {
                    Ident::new(name, call_site)
                })
            }
            PUNCT => {
                let spacing = if record.flag != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                let ch = char::from_u32(record.value).expect("vantrelo core bug: bad punct");
                TokenTree::Punct(Punct::new(ch, spacing))
            }
            LITERAL => TokenTree::Literal(literal(record.flag, text_of(record))),
            GROUP_OPEN => {
                levels.push((delimiter_of(record.flag), Vec::new()));
                continue;
            }
            GROUP_CLOSE => {
                let (delimiter, trees) =
                    levels.pop().expect("vantrelo core bug: unbalanced output");
                TokenTree::Group(Group::new(delimiter, trees.into_iter().collect()))
            }
            OUT_COPY => {
                let index = record.value as usize;
                uses[index] -= 1;
                let original = if uses[index] == 0 {
                    input.trees[index].take()
                } else {
                    input.trees[index].clone()
                };
                original.expect("vantrelo core bug: copy of a group close")
            }
            kind => panic!("vantrelo core bug: unknown output record {kind}"),
        };
        levels
            .last_mut()
            .expect("vantrelo core bug: unbalanced output")
            .1
            .push(tree);
    }
    assert!(
        levels.len() == 1,
        "vantrelo core bug: unclosed output group"
    );
    levels
        .pop()
        .map(|(_, trees)| trees.into_iter().collect())
        .unwrap_or_default()
}

/// Runs the macro named `name` (its source name, as in the core's registry)
/// on the item and returns its output, or panics with the core's failure
/// message.
pub fn expand(name: &str, item: TokenStream) -> TokenStream {
    let input = flatten(item);
    let mut out = Expansion {
        status: 0,
        records: std::ptr::null(),
        record_count: 0,
        text: std::ptr::null(),
        text_len: 0,
        owner: std::ptr::null_mut(),
    };
    // SAFETY: the pointers and lengths describe live vectors for the whole
    // call, and `out` is a valid place that the core always fills.
    unsafe {
        vt_expand(
            name.as_ptr(),
            name.len(),
            input.records.as_ptr(),
            input.records.len(),
            input.text.as_ptr(),
            input.text.len(),
            &mut out,
        );
    }
    let text: &[u8] = if out.text_len == 0 {
        &[]
    } else {
        // SAFETY: the core keeps `text_len` bytes at `text` alive until
        // vt_expansion_free, which runs only after the last use.
        unsafe { std::slice::from_raw_parts(out.text, out.text_len) }
    };
    let result = if out.status == STATUS_OK {
        let records: &[Record] = if out.record_count == 0 {
            &[]
        } else {
            // SAFETY: as above, `record_count` records live at `records`.
            unsafe { std::slice::from_raw_parts(out.records, out.record_count) }
        };
        Ok(rebuild(records, text, input))
    } else {
        Err(String::from_utf8_lossy(text).into_owned())
    };
    // SAFETY: `out` was filled by vt_expand and is released exactly once.
    unsafe { vt_expansion_free(&mut out) };
    match result {
        Ok(stream) => stream,
        Err(message) => panic!("{message}"),
    }
}
