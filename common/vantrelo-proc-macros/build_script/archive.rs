//! Whether a static library defines a function as machine code, and
//! whether it needs a symbol of a sanitizer or profiling runtime, read from
//! the archive's members. Either library archives and links without an
//! error (link-time optimisation objects, instrumented objects), and only
//! the loaded macro crate then misses the symbol: rustc says no more than
//! that it cannot find the crate.

/// What the archive says about the function.
pub enum Entry {
    Defined,
    /// No member defines it: ELF objects without it, or LLVM bitcode.
    Missing,
    /// The archive or a member is in a form not read here (Mach-O, a thin
    /// archive, something malformed): nothing can be said.
    Unknown,
}

/// The beginnings of the names of the runtimes' symbols that instrumented
/// code calls: the sanitizers', GCC's and LLVM's coverage and profiling.
const RUNTIME_PREFIXES: [&[u8]; 10] = [
    b"__asan_",
    b"__hwasan_",
    b"__ubsan_",
    b"__tsan_",
    b"__msan_",
    b"__sanitizer_",
    b"__gcov_",
    b"__llvm_profile_",
    b"llvm_gcda_",
    b"llvm_gcov_",
];

/// What the archive says.
pub struct Library {
    pub entry: Entry,
    /// The first symbol of a runtime that a member needs, or nothing.
    pub runtime_symbol: &'static str,
}

/// Looks for `name` among the defined symbols of the members of the `ar`
/// archive `bytes`, and for the symbols of runtimes among the undefined.
pub fn read(bytes: &[u8], name: &str) -> Library {
    let mut library = Library {
        entry: Entry::Unknown,
        runtime_symbol: "",
    };
    if !bytes.starts_with(b"!<arch>\n") {
        return library;
    }
    let mut found = Entry::Missing;
    let mut at = 8;
    // Each member: a 60-byte header (the name first, the size in decimal
    // at 48..58), its data, and a pad byte to an even offset.
    while at + 60 <= bytes.len() {
        let header = &bytes[at..at + 60];
        let start = at + 60;
        let end = start + decimal(&header[48..58]);
        if end > bytes.len() {
            return library;
        }
        at = end + end % 2;
        // The symbol indexes (GNU `/` and `/SYM64/`, BSD `__.SYMDEF`) and
        // GNU's table of long names (`//`) are no objects; `/12` is an
        // object whose long name is in that table, `#1/12` one whose name
        // of 12 bytes comes before its data (BSD).
        let mut object = &bytes[start..end];
        if header.starts_with(b"#1/") {
            let length = decimal(&header[3..16]);
            if length > object.len() || object.starts_with(b"__.SYMDEF") {
                continue;
            }
            object = &object[length..];
        } else if header[0] == b'/' && !header[1].is_ascii_digit() {
            continue;
        }
        match read_object(object, name.as_bytes(), &mut library.runtime_symbol) {
            Entry::Defined => found = Entry::Defined,
            Entry::Missing => {}
            Entry::Unknown => {
                if let Entry::Missing = found {
                    found = Entry::Unknown;
                }
            }
        }
    }
    library.entry = found;
    library
}

/// Whether the object defines `name`: an ELF object by its symbol table
/// (a symbol in a section, not undefined); LLVM bitcode (bare or wrapped)
/// never, as it holds no machine code. The first undefined symbol of a
/// runtime goes into `runtime_symbol`, if it holds none yet.
fn read_object(object: &[u8], name: &[u8], runtime_symbol: &mut &'static str) -> Entry {
    if object.starts_with(b"BC\xc0\xde") || object.starts_with(b"\xde\xc0\x17\x0b") {
        return Entry::Missing;
    }
    if !object.starts_with(b"\x7fELF") || object.len() < 64 {
        return Entry::Unknown;
    }
    // The fields of the header, a section header and a symbol, at their
    // offsets in the 32-bit and the 64-bit layout.
    let (wide, big) = (object[4] == 2, object[5] == 2);
    let (word, at) = if wide {
        (8, [0x28, 0x3a, 0x3c, 0x18, 0x20, 0x28, 0x38, 6])
    } else {
        (4, [0x20, 0x2e, 0x30, 0x10, 0x14, 0x18, 0x24, 14])
    };
    let table = number(object, at[0], word, big);
    let header_size = number(object, at[1], 2, big);
    let count = number(object, at[2], 2, big);
    if header_size == 0 || table + count * header_size > object.len() {
        return Entry::Unknown;
    }
    for i in 0..count {
        // SHT_SYMTAB: its symbols, and the string table it links to.
        let header = table + i * header_size;
        if number(object, header + 4, 4, big) != 2 {
            continue;
        }
        let symbols = number(object, header + at[3], word, big);
        let symbols_size = number(object, header + at[4], word, big);
        let symbol_size = number(object, header + at[6], word, big);
        let link = number(object, header + at[5], 4, big);
        if link >= count || symbol_size == 0 || symbols + symbols_size > object.len() {
            return Entry::Unknown;
        }
        let strings = number(object, table + link * header_size + at[3], word, big);
        let mut defined = false;
        for j in 0..symbols_size / symbol_size {
            let symbol = symbols + j * symbol_size;
            let text = strings + number(object, symbol, 4, big);
            let mut end = text;
            while end < object.len() && object[end] != 0 {
                end += 1;
            }
            if end >= object.len() {
                continue;
            }
            let symbol_name = &object[text..end];
            // Undefined (SHN_UNDEF): a runtime's, or another's; else the
            // entry, or another.
            if number(object, symbol + at[7], 2, big) == 0 {
                if runtime_symbol.is_empty() && is_runtime_symbol(symbol_name) {
                    if let Ok(symbol_name) = std::str::from_utf8(symbol_name) {
                        *runtime_symbol = crate::concat(&[symbol_name]);
                    }
                }
            } else if symbol_name == name {
                defined = true;
            }
        }
        if defined {
            return Entry::Defined;
        }
    }
    Entry::Missing
}

/// Whether a symbol's name is one of a runtime's.
fn is_runtime_symbol(name: &[u8]) -> bool {
    for &prefix in &RUNTIME_PREFIXES {
        if name.starts_with(prefix) {
            return true;
        }
    }
    false
}

/// The unsigned number of `size` bytes at `at`, or 0 where the bytes end
/// before it. Numbers stay below `usize::MAX / 16`, so that the sums and
/// small products of them above never wrap.
fn number(bytes: &[u8], at: usize, size: usize, big_endian: bool) -> usize {
    let mut value = 0;
    if at < bytes.len() && size <= bytes.len() - at {
        for i in 0..size {
            let byte = bytes[if big_endian {
                at + i
            } else {
                at + size - 1 - i
            }];
            value = value * 256 + usize::from(byte);
        }
    }
    if value > usize::MAX / 16 {
        return usize::MAX / 16;
    }
    value
}

/// A decimal number padded with spaces, as `ar` headers write them; 0 for
/// anything else.
fn decimal(field: &[u8]) -> usize {
    let mut value = 0;
    for &byte in field {
        if !byte.is_ascii_digit() || value > usize::MAX / 100 {
            break;
        }
        value = value * 10 + usize::from(byte - b'0');
    }
    value
}
