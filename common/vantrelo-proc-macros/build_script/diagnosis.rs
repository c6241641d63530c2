//! Why a compile of the core failed, read from the compiler's log and the
//! flags it was given, so that the message that ends the build names the
//! cause: a user's flag that overrides the core's, a warning that a user's
//! flag made an error, a compiler killed by a signal, a compiler wrapper
//! that failed before the compiler ran, a compiler without C++20.

use crate::{concat, find};

/// What a failed compile is known by.
pub struct Failure<'a> {
    /// Everything the compiler (or its wrapper) wrote.
    pub log: &'a [u8],
    /// The compiler's words: a wrapper first, if any (`ccache g++`).
    pub compiler: &'a [&'static str],
    /// The flags after the core's own, and the variable each came from.
    pub flags: &'a [&'static str],
    pub flag_sources: &'a [&'static str],
    /// Whether a signal ended the compiler.
    pub killed: bool,
}

/// The first line of the log that reports an error (GCC's and clang's
/// `error:`, MSVC's `error C2065:` and `error D8021:`), else its first line
/// that is not blank; nothing for an empty log.
pub fn first_error(log: &[u8]) -> &'static str {
    let mut first = "";
    let mut start = 0;
    while start < log.len() {
        let mut end = start;
        while end < log.len() && log[end] != b'\n' {
            end += 1;
        }
        let line = trimmed(&log[start..end]);
        if is_error(line) {
            return text(line);
        }
        if first.is_empty() && !line.is_empty() {
            first = text(line);
        }
        start = end + 1;
    }
    first
}

/// What the failure is due to, as a sentence to end the message with, or
/// nothing when the log says no more than its first error.
pub fn cause(failure: &Failure) -> &'static str {
    if failure.killed {
        return "The compiler was killed by a signal before it finished: no error in the code. \
                Out of memory, or stopped from outside: build again, with fewer jobs (-j) if \
                memory is short";
    }
    let first = first_error(failure.log);
    if let Some(wrapper) = wrapper(failure.compiler) {
        let name = file_name(wrapper);
        if first.starts_with(name) && first[name.len()..].starts_with(':') {
            return concat(&[
                "`",
                wrapper,
                "`, the wrapper before the compiler, failed before the compiler ran; fix its \
                 setup or take it out of CXX",
            ]);
        }
    }
    if let Some(i) = last_std(failure.flags) {
        if !is_cxx20_or_later(failure.flags[i]) {
            return concat(&[
                "`",
                failure.flags[i],
                "` from ",
                failure.flag_sources[i],
                " overrides the core's -std=c++20: the core is C++20; take it out, or ask for \
                 C++20 or later",
            ]);
        }
    }
    if is_warning_made_error(first) {
        for i in 0..failure.flags.len() {
            let flag = failure.flags[i];
            if flag.starts_with("-Werror") || flag == "/WX" {
                return concat(&[
                    "A warning made an error by `",
                    flag,
                    "` from ",
                    failure.flag_sources[i],
                    ": the core is compiled without -Werror of its own; take it out of the \
                     variable",
                ]);
            }
        }
    }
    if rejects_cxx20(failure.log) {
        return "The compiler does not take -std=c++20: it must support C++20 (GCC 11+, clang \
                14+, MSVC 19.29+)";
    }
    ""
}

/// Whether the log shows the compiler refusing C++20 itself: GCC's
/// `unrecognized command-line option '-std=c++20'`, clang's `invalid value
/// 'c++20' in '-std=c++20'`, MSVC's `ignoring unknown option '/std:c++20'`.
pub fn rejects_cxx20(log: &[u8]) -> bool {
    let mut at = 0;
    while let Some(found) = find(log, b"c++20", at) {
        let mut start = found;
        while start > 0 && log[start - 1] != b'\n' {
            start -= 1;
        }
        let mut end = found;
        while end < log.len() && log[end] != b'\n' {
            end += 1;
        }
        let line = &log[start..end];
        for &refusal in &[&b"unrecognized"[..], b"invalid value", b"unknown", b"D9002"] {
            if find(line, refusal, 0).is_some() {
                return true;
            }
        }
        at = end;
    }
    false
}

/// A wrapper before the compiler: the first word, when a word that is no
/// flag follows it (`ccache g++`, not `g++ -m32`).
fn wrapper<'a>(compiler: &[&'a str]) -> Option<&'a str> {
    if compiler.len() > 1 && !compiler[1].starts_with('-') {
        return Some(compiler[0]);
    }
    None
}

/// The index of the last `-std=` (or MSVC's `/std:`) flag.
fn last_std(flags: &[&str]) -> Option<usize> {
    let mut last = None;
    for i in 0..flags.len() {
        if flags[i].starts_with("-std=") || flags[i].starts_with("/std:") {
            last = Some(i);
        }
    }
    last
}

/// Whether a `-std=` flag asks for C++20 or later (with GNU extensions or
/// not, by the final name or the draft one).
fn is_cxx20_or_later(flag: &str) -> bool {
    let standard = &flag[5..];
    for &later in &[
        "c++20",
        "c++2a",
        "c++23",
        "c++2b",
        "c++26",
        "c++2c",
        "c++latest",
    ] {
        if standard == later || (standard.starts_with("gnu") && standard[3..] == later[1..]) {
            return true;
        }
    }
    false
}

/// Whether an error line is a warning made an error: GCC's
/// `[-Werror=unused-variable]`, clang's `[-Werror,-Wunused-variable]`,
/// MSVC's C2220.
fn is_warning_made_error(line: &str) -> bool {
    find(line.as_bytes(), b"[-Werror", 0).is_some() || find(line.as_bytes(), b"C2220", 0).is_some()
}

/// Whether a line reports an error.
fn is_error(line: &[u8]) -> bool {
    for &mark in &[&b"error:"[..], b"error C", b"error D"] {
        if find(line, mark, 0).is_some() {
            return true;
        }
    }
    false
}

/// The line without the blanks and the `\r` around it.
fn trimmed(line: &[u8]) -> &[u8] {
    line.trim_ascii()
}

/// A line of the log as text (a line that is not UTF-8 shown as such).
fn text(line: &[u8]) -> &'static str {
    match std::str::from_utf8(line) {
        Ok(line) => concat(&[line]),
        Err(_) => "(a line that is not UTF-8)",
    }
}

/// The last component of a path.
fn file_name(path: &str) -> &str {
    let bytes = path.as_bytes();
    let mut start = bytes.len();
    while start > 0 && bytes[start - 1] != b'/' && bytes[start - 1] != b'\\' {
        start -= 1;
    }
    &path[start..]
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn the_first_error_of_each_compiler() {
        let cases: [(&[u8], &str); 6] = [
            (
                b"In file included from unit.cpp:1:\nsrc/a.h:2:1: error: 'concept' does not name a type\nsrc/a.h:3:1: error: other\n",
                "src/a.h:2:1: error: 'concept' does not name a type",
            ),
            (
                b"src/a.h:2:7: warning: unused variable 'x' [-Wunused-variable]\r\nsrc/a.h:4:1: fatal error: 'b.h' file not found\r\n",
                "src/a.h:4:1: fatal error: 'b.h' file not found",
            ),
            // cl names the unit first, on standard output.
            (
                b"vantrelo_core_0.cpp\r\nsrc\\a.h(2): warning C4100: 'x': unreferenced parameter\r\nsrc\\a.h(3): error C2065: 'y': undeclared identifier\r\n",
                "src\\a.h(3): error C2065: 'y': undeclared identifier",
            ),
            (
                b"cl : Command line error D8021 : invalid numeric argument '/Wfoo'\r\n",
                "cl : Command line error D8021 : invalid numeric argument '/Wfoo'",
            ),
            (
                b"\nsccache: Server startup failed: cache type is not enabled\n",
                "sccache: Server startup failed: cache type is not enabled",
            ),
            (b"", ""),
        ];
        for (log, expected) in cases {
            assert_eq!(first_error(log), expected);
        }
    }

    #[test]
    fn causes_named_from_the_log_and_the_flags() {
        let warning = b"a.h(2): error C2220: the following warning is treated as an error\r\n";
        let refused = b"cl : Command line warning D9002 : ignoring unknown option '/std:c++20'\r\nvantrelo_core_0.cpp\r\na.h(1): error C2143: syntax error\r\n";
        let cases: [(&[u8], &[&str], &str); 5] = [
            (
                warning,
                &["/WX"],
                "A warning made an error by `/WX` from CXXFLAGS",
            ),
            (warning, &["/W4"], ""),
            (refused, &[], "The compiler does not take -std=c++20"),
            (
                b"a.h(1): error C2143: syntax error\r\n",
                &["/std:c++17"],
                "`/std:c++17` from CXXFLAGS overrides",
            ),
            (
                b"a.h(1): error C2143: syntax error\r\n",
                &["/std:c++latest"],
                "",
            ),
        ];
        for (log, flags, expected) in cases {
            let sources = ["CXXFLAGS"; 1];
            let failure = Failure {
                log,
                compiler: &["cl.exe"],
                flags,
                flag_sources: &sources[..flags.len()],
                killed: false,
            };
            let cause = cause(&failure);
            assert!(
                cause.starts_with(expected) && (expected.is_empty() == cause.is_empty()),
                "{cause}"
            );
        }
    }
}
