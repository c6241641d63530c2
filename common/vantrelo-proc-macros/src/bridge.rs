//! Moves tokens between `proc_macro` and the C++ core.
//!
//! In: the item is walked once, iteratively, into flat records (see
//! `src/abi.h`) and a text buffer; the original trees are kept beside them so
//! that any record can be copied back with its span.
//!
//! Out: the core's records are rebuilt into trees, one `Vec` per group
//! collected once. Made tokens get `Span::call_site()`; literals use the typed
//! constructors. The core's memory is freed on every path before a panic
//! leaves the macro. A failure becomes a panic with exactly the core's
//! message, which rustc shows as "help: message: ..."; in a build with
//! `panic = "abort"`, a `compile_error!` with that message instead.

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::ffi::c_void;
use std::fmt::Debug;

/// Mirrors `vt_record` in `src/abi.h`. Crate-visible, like the layouts and
/// kinds below, for the test crate that stands in for the core.
#[repr(C)]
pub(crate) struct Record {
    pub(crate) kind: u8,
    pub(crate) flag: u8,
    pub(crate) reserved: u16,
    pub(crate) value: u32,
    pub(crate) text_start: u32,
    pub(crate) text_len: u32,
}

const _: () = assert!(std::mem::size_of::<Record>() == 16);

/// Mirrors `vt_expansion` in `src/abi.h`.
#[repr(C)]
pub(crate) struct Expansion {
    pub(crate) status: u32,
    pub(crate) records: *const Record,
    pub(crate) record_count: usize,
    pub(crate) text: *const u8,
    pub(crate) text_len: usize,
    pub(crate) owner: *mut c_void,
}

// `status` is padded to a pointer's alignment, then five pointer-sized fields.
const _: () = assert!(std::mem::size_of::<Expansion>() == 6 * std::mem::size_of::<usize>());
const _: () = assert!(std::mem::align_of::<Expansion>() == std::mem::align_of::<usize>());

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

pub(crate) const IDENT: u8 = 0;
pub(crate) const PUNCT: u8 = 1;
pub(crate) const LITERAL: u8 = 2;
pub(crate) const GROUP_OPEN: u8 = 3;
pub(crate) const GROUP_CLOSE: u8 = 4;
pub(crate) const OUT_COPY: u8 = 5;
pub(crate) const OUT_SOURCE: u8 = 6;

pub(crate) const LIT_STRING: u8 = 0;
pub(crate) const LIT_INTEGER: u8 = 1;
pub(crate) const LIT_INTEGER_USIZE: u8 = 2;
pub(crate) const LIT_SOURCE: u8 = 3;

pub(crate) const STATUS_OK: u32 = 0;

/// The enclosing group of a top-level open record, while flattening.
const NO_GROUP: u32 = u32::MAX;

fn delimiter_code(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => 0,
        Delimiter::Brace => 1,
        Delimiter::Bracket => 2,
        Delimiter::None => 3,
    }
}

/// The start of the message of a group closed with another delimiter than
/// its open's, by the open's code; the closing delimiter follows.
const MISMATCHED: [&str; 4] = [
    "a group opened with Parenthesis closed with ",
    "a group opened with Brace closed with ",
    "a group opened with Bracket closed with ",
    "a group opened with None closed with ",
];

fn delimiter_of(code: u8) -> Delimiter {
    match code {
        0 => Delimiter::Parenthesis,
        1 => Delimiter::Brace,
        2 => Delimiter::Bracket,
        3 => Delimiter::None,
        _ => core_bug("unknown delimiter ", Some(&u32::from(code))),
    }
}

/// Ends the expansion on a malformed record of the core's: "vantrelo core
/// bug: ", `what`, then `value` in its debug form when there is one (a
/// number as written, a text quoted). Every such panic comes here, with its
/// value as a `dyn Debug`: each message site costs rustc a call, not a
/// formatting site of its own, a generic `expect` or a closure. Numbers are
/// passed as `u32`, whose debug form is its decimal one, for one instance.
#[cold]
#[inline(never)]
fn core_bug(what: &str, value: Option<&dyn Debug>) -> ! {
    match value {
        Some(value) => panic!("vantrelo core bug: {what}{value:?}"),
        None => panic!("vantrelo core bug: {what}"),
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
    fn push(&mut self, kind: u8, flag: u8, value: u32, text_start: usize, tree: Option<TokenTree>) {
        self.records.push(Record {
            kind,
            flag,
            reserved: 0,
            value,
            text_start: text_start as u32,
            text_len: (self.text.len() - text_start) as u32,
        });
        self.trees.push(tree);
    }
}

fn flatten(stream: TokenStream) -> Input {
    let mut input = Input {
        records: Vec::new(),
        text: String::new(),
        trees: Vec::new(),
    };
    // The iterators of the groups being walked, innermost last. The record
    // of each open group holds the index of the enclosing group's record
    // until its close is known (`NO_GROUP` outside every group).
    let mut levels = Vec::new();
    levels.push(stream.into_iter());
    let mut open = NO_GROUP;
    while let Some(trees) = levels.last_mut() {
        let Some(tree) = trees.next() else {
            levels.pop();
            if open != NO_GROUP {
                let close = input.records.len() as u32;
                let record = &mut input.records[open as usize];
                open = record.value;
                record.value = close;
                let flag = record.flag;
                input.push(GROUP_CLOSE, flag, 0, input.text.len(), None);
            }
            continue;
        };
        let start = input.text.len();
        let (kind, flag, value) = match &tree {
            TokenTree::Group(group) => {
                levels.push(group.stream().into_iter());
                let outer = open;
                open = input.records.len() as u32;
                (GROUP_OPEN, delimiter_code(group.delimiter()), outer)
            }
            TokenTree::Punct(punct) => {
                let joint = u8::from(matches!(punct.spacing(), Spacing::Joint));
                (PUNCT, joint, punct.as_char() as u32)
            }
            // Written straight into the buffer: no string per token, and
            // through `fmt::write` itself, which is compiled optimised,
            // rather than `write!`, whose layers are compiled with this
            // crate, unoptimised in a dev build. The ident or literal is
            // formatted, not the tree, which would dispatch once more.
            TokenTree::Ident(ident) => {
                let _ = std::fmt::write(&mut input.text, format_args!("{ident}"));
                let bytes = input.text.as_bytes();
                let raw =
                    bytes.len() > start + 1 && bytes[start] == b'r' && bytes[start + 1] == b'#';
                (IDENT, u8::from(raw), 0)
            }
            TokenTree::Literal(literal) => {
                let _ = std::fmt::write(&mut input.text, format_args!("{literal}"));
                (LITERAL, 0, 0)
            }
        };
        input.push(kind, flag, value, start, Some(tree));
    }
    input
}

/// The core's output, freed when dropped: on every path, a panic's unwinding
/// included.
struct CoreExpansion(Expansion);

impl Drop for CoreExpansion {
    fn drop(&mut self) {
        // SAFETY: the expansion was filled by vt_expand and is freed only here.
        unsafe { vt_expansion_free(&mut self.0) };
    }
}

impl CoreExpansion {
    fn text(&self) -> &[u8] {
        if self.0.text_len == 0 {
            return &[];
        }
        // SAFETY: the core keeps `text_len` bytes at `text` until it is freed.
        unsafe { std::slice::from_raw_parts(self.0.text, self.0.text_len) }
    }

    fn records(&self) -> &[Record] {
        if self.0.status != STATUS_OK || self.0.record_count == 0 {
            return &[];
        }
        // SAFETY: on success `record_count` records live at `records` until freed.
        unsafe { std::slice::from_raw_parts(self.0.records, self.0.record_count) }
    }
}

fn literal(kind: u8, text: &str) -> Literal {
    // The typed constructors place the literal at the call site already.
    match kind {
        LIT_STRING => Literal::string(text),
        LIT_INTEGER => match decimal(text) {
            Some(value) => Literal::u128_unsuffixed(value),
            None => core_bug("bad integer ", Some(&text)),
        },
        LIT_INTEGER_USIZE => match decimal(text) {
            Some(value) if value <= usize::MAX as u128 => Literal::usize_suffixed(value as usize),
            _ => core_bug("bad usize ", Some(&text)),
        },
        LIT_SOURCE => match text.parse::<Literal>() {
            Ok(mut literal) => {
                literal.set_span(Span::call_site());
                literal
            }
            Err(_) => core_bug("bad literal ", Some(&text)),
        },
        _ => core_bug("unknown literal kind ", Some(&u32::from(kind))),
    }
}

/// The value of the plain decimal digits the core writes for an integer.
/// Read here rather than by `str::parse`, whose generic machinery would be
/// compiled into the crate twice over in every build of it.
fn decimal(text: &str) -> Option<u128> {
    // Past this, one more digit overflows (u128::MAX ends in 5).
    const LIMIT: u128 = u128::MAX / 10;
    let bytes = text.as_bytes();
    if bytes.is_empty() {
        return None;
    }
    // An index loop of plain operations: `checked_mul` and the iterator
    // would each be compiled anew into the crate.
    let mut value: u128 = 0;
    let mut i = 0;
    while i < bytes.len() {
        let byte = bytes[i];
        if !byte.is_ascii_digit() {
            return None;
        }
        let digit = (byte - b'0') as u128;
        if value > LIMIT || (value == LIMIT && digit > 5) {
            return None;
        }
        value = value * 10 + digit;
        i += 1;
    }
    Some(value)
}

fn text_of<'a>(text: &'a str, record: &Record) -> &'a str {
    let start = record.text_start as usize;
    match text.get(start..start + record.text_len as usize) {
        Some(text) => text,
        None => core_bug("output text out of range", None),
    }
}

/// The characters `Punct::new` takes, by code.
const PUNCTS: [bool; 128] = {
    let mut table = [false; 128];
    let chars = b"=<>!~+-*/%^&|@.,;:#$?'";
    let mut i = 0;
    while i < chars.len() {
        table[chars[i] as usize] = true;
        i += 1;
    }
    table
};

/// One group being rebuilt: its delimiter and the delimiter's code, where
/// its trees start on the tree stack, and the stream its contents are
/// joined into once it holds a source record.
struct Level {
    delimiter: Delimiter,
    code: u8,
    trees: usize,
    joined: Option<TokenStream>,
}

impl Level {
    fn new(delimiter: Delimiter, code: u8, trees: usize) -> Level {
        Level {
            delimiter,
            code,
            trees,
            joined: None,
        }
    }

    /// Moves the trees made since the last source record onto the joined
    /// stream: one call that extends it in place, where collecting the
    /// trees and joining the two streams would be two. The runs are cut off
    /// by `split_off` rather than `drain`, whose range handling and drop
    /// guard rustc would compile into the crate anew.
    fn take_trees(&mut self, trees: &mut Vec<TokenTree>) {
        if trees.len() == self.trees {
            return;
        }
        let run = trees.split_off(self.trees);
        match &mut self.joined {
            Some(joined) => joined.extend(run),
            None => self.joined = Some(TokenStream::from_iter(run)),
        }
    }

    /// A source record's parsed trees, after the trees before it.
    fn join(&mut self, trees: &mut Vec<TokenTree>, parsed: TokenStream) {
        self.take_trees(trees);
        match &mut self.joined {
            Some(joined) => joined.extend([parsed]),
            None => self.joined = Some(parsed),
        }
    }

    /// The group's contents: its trees collected once, or the joined
    /// stream with the trees after its last source record.
    fn finish(mut self, trees: &mut Vec<TokenTree>) -> TokenStream {
        if self.joined.is_none() {
            return TokenStream::from_iter(trees.split_off(self.trees));
        }
        self.take_trees(trees);
        self.joined.unwrap_or_default()
    }
}

/// The source records of one output: every text parsed, and the stream of
/// each text met twice. The compiler's parse of a source record costs some
/// 4,000 instructions beside its tokens, a copy of a parsed stream a
/// fraction of that, and a template expanded once a field or variant
/// repeats its fixed runs; a text met once is never copied.
struct Sources<'a> {
    seen: Vec<&'a str>,
    kept: Vec<(&'a str, TokenStream)>,
}

impl<'a> Sources<'a> {
    fn parse(&mut self, source: &'a str) -> TokenStream {
        // Index loops, length first: most texts differ in length, told apart
        // without a call.
        let mut i = 0;
        while i < self.kept.len() {
            let (text, stream) = &self.kept[i];
            if text.len() == source.len() && *text == source {
                return stream.clone();
            }
            i += 1;
        }
        let parsed = match source.parse::<TokenStream>() {
            Ok(parsed) => parsed,
            Err(_) => core_bug("bad source text ", Some(&source)),
        };
        let mut i = 0;
        while i < self.seen.len() {
            let text = self.seen[i];
            if text.len() == source.len() && text == source {
                self.kept.push((source, parsed.clone()));
                return parsed;
            }
            i += 1;
        }
        self.seen.push(source);
        parsed
    }
}

/// Rebuilds the core's output into trees. This runs unoptimised in users'
/// dev builds, so it walks the records once, by index, keeps every open
/// group's trees on one stack and collects each group once. A source record
/// is parsed by the compiler in one call, at the call site, and the trees
/// around it in its group extend its stream. An input tree is cloned for every copy
/// but its last, which the core flags and which moves it: cloning a group is
/// a round trip. Every malformed record panics as a core bug.
fn rebuild(records: &[Record], text: &[u8], mut input: Input) -> TokenStream {
    let text = match std::str::from_utf8(text) {
        Ok(text) => text,
        Err(error) => core_bug("output text is not UTF-8: ", Some(&error)),
    };
    let trees: &mut [Option<TokenTree>] = &mut input.trees;
    let call_site = Span::call_site();
    let count = records.len();
    let mut stack: Vec<TokenTree> = Vec::with_capacity(count);
    let mut whole = Level::new(Delimiter::None, 3, 0);
    let mut open: Vec<Level> = Vec::new();
    let mut sources = Sources {
        seen: Vec::new(),
        kept: Vec::new(),
    };
    let mut i = 0;
    while i < count {
        let record = &records[i];
        i += 1;
        let tree = match record.kind {
            IDENT => {
                let name = text_of(text, record);
                TokenTree::Ident(if record.flag != 0 {
                    Ident::new_raw(name, call_site)
                } else {
                    Ident::new(name, call_site)
                })
            }
            PUNCT => {
                let code = record.value;
                if code >= 0x80 || !PUNCTS[code as usize] {
                    core_bug("bad punct ", Some(&code));
                }
                let spacing = if record.flag != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                TokenTree::Punct(Punct::new(code as u8 as char, spacing))
            }
            LITERAL => TokenTree::Literal(literal(record.flag, text_of(text, record))),
            GROUP_OPEN => {
                open.push(Level::new(
                    delimiter_of(record.flag),
                    record.flag,
                    stack.len(),
                ));
                continue;
            }
            GROUP_CLOSE => {
                let Some(level) = open.pop() else {
                    core_bug("unbalanced output", None);
                };
                let closing = delimiter_of(record.flag);
                if record.flag != level.code {
                    core_bug(MISMATCHED[level.code as usize], Some(&closing));
                }
                let delimiter = level.delimiter;
                let inner = level.finish(&mut stack);
                TokenTree::Group(Group::new(delimiter, inner))
            }
            OUT_COPY => {
                let Some(original) = trees.get_mut(record.value as usize) else {
                    core_bug("copy of a missing input tree", None);
                };
                match original {
                    Some(tree) if record.flag == 0 => tree.clone(),
                    _ => match original.take() {
                        Some(tree) => tree,
                        None => core_bug("copy of a group close or of a moved tree", None),
                    },
                }
            }
            OUT_SOURCE => {
                let parsed = sources.parse(text_of(text, record));
                let level = match open.last_mut() {
                    Some(level) => level,
                    None => &mut whole,
                };
                level.join(&mut stack, parsed);
                continue;
            }
            kind => core_bug("unknown output record ", Some(&u32::from(kind))),
        };
        stack.push(tree);
    }
    if !open.is_empty() {
        core_bug("unclosed output group", None);
    }
    whole.finish(&mut stack)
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
    // SAFETY: the pointers and lengths describe live buffers for the whole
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
    let expansion = CoreExpansion(out);
    if expansion.0.status == STATUS_OK {
        // A panic in here unwinds through `expansion`, which frees it.
        return rebuild(expansion.records(), expansion.text(), input);
    }
    // A panic here unwinds through `expansion` too, after the message is
    // formatted.
    fail(&String::from_utf8_lossy(expansion.text()))
}

/// The failure route: a panic with exactly the message.
#[cfg(not(panic = "abort"))]
fn fail(message: &str) -> TokenStream {
    panic!("{message}");
}

/// Built with `panic = "abort"` (RUSTFLAGS reach proc macros when cargo is
/// given no `--target`), a panic would abort rustc with no text at all, so
/// the message comes out as `::core::compile_error!("message");` at the
/// call site instead, which rustc shows as the error of the macro use.
#[cfg(panic = "abort")]
fn fail(message: &str) -> TokenStream {
    let call_site = Span::call_site();
    let path_separator = || {
        [
            TokenTree::Punct(Punct::new(':', Spacing::Joint)),
            TokenTree::Punct(Punct::new(':', Spacing::Alone)),
        ]
    };
    let mut out: Vec<TokenTree> = Vec::with_capacity(9);
    out.extend(path_separator());
    out.push(TokenTree::Ident(Ident::new("core", call_site)));
    out.extend(path_separator());
    out.push(TokenTree::Ident(Ident::new("compile_error", call_site)));
    out.push(TokenTree::Punct(Punct::new('!', Spacing::Alone)));
    out.push(TokenTree::Group(Group::new(
        Delimiter::Parenthesis,
        TokenTree::Literal(Literal::string(message)).into(),
    )));
    out.push(TokenTree::Punct(Punct::new(';', Spacing::Alone)));
    out.into_iter().collect()
}
