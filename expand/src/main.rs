//! `vantrelo-expand`: prints what the `vantrelo-proc-macros` macros generate
//! for the items of a Rust source file, without running the compiler.
//!
//! This file is the command line, the reading of the input and the call of
//! rustfmt; finding the macro uses, expanding them through the library's own
//! C++ core and writing the results is the C++ side's (`tool.h`).

use std::ffi::c_void;
use std::io::{self, Read, Write};
use std::os::raw::c_int;
use std::process::{Command, ExitCode, Stdio};

const USAGE: &str = "\
usage: vantrelo-expand [--macro NAME] [--no-rustfmt] FILE
       vantrelo-expand --list

Prints what the macros of vantrelo-proc-macros generate for the items of
FILE, a Rust source file (`-` reads standard input): every item with a
`#[derive(...)]` naming one of them, bare or by path, or with
`#[deserialize_default_on_error]`, expanded as the compiler would hand it
over. Each expansion comes under a comment with the item's name and line,
formatted by rustfmt when it is on PATH.

  --macro NAME   expand every struct, enum and union of FILE with NAME alone,
                 whatever its attributes say
  --no-rustfmt   lay the code out without rustfmt
  --list         print the macros' names
  -h, --help     print this

A failed expansion prints `FILE:LINE:COL: MACRO: message` on standard error,
with the message the compiler would show. Exit status: 0 when every
expansion succeeded, 1 when one failed, 2 when nothing could be expanded
(bad usage, an unknown macro, an unreadable file or text that is not Rust).";

/// `vt_tool_report` of tool.h.
#[repr(C)]
struct RawReport {
    status: u32,
    out: *const u8,
    out_len: usize,
    err: *const u8,
    err_len: usize,
    owner: *mut c_void,
}

extern "C" {
    fn vt_tool_expand(
        file_name: *const u8,
        file_name_len: usize,
        source: *const u8,
        source_len: usize,
        forced: *const u8,
        forced_len: usize,
        out: *mut RawReport,
    );
    fn vt_tool_is_macro(name: *const u8, name_len: usize) -> c_int;
    fn vt_tool_list(out: *mut RawReport);
    fn vt_tool_report_free(report: *mut RawReport);
}

const STATUS_BAD_INPUT: u32 = 2;

/// A report copied out of the C++ side's memory.
struct Report {
    status: u32,
    out: Vec<u8>,
    err: Vec<u8>,
}

impl Report {
    fn take(fill: impl FnOnce(*mut RawReport)) -> Report {
        let mut raw = RawReport {
            status: 0,
            out: std::ptr::null(),
            out_len: 0,
            err: std::ptr::null(),
            err_len: 0,
            owner: std::ptr::null_mut(),
        };
        fill(&mut raw);
        let bytes = |data: *const u8, len: usize| {
            if len == 0 {
                Vec::new()
            } else {
                // SAFETY: the C++ side filled `data` with `len` bytes it owns
                // until vt_tool_report_free, below.
                unsafe { std::slice::from_raw_parts(data, len) }.to_vec()
            }
        };
        let report = Report {
            status: raw.status,
            out: bytes(raw.out, raw.out_len),
            err: bytes(raw.err, raw.err_len),
        };
        // SAFETY: `raw` was filled by a vt_tool_* call and is freed once.
        unsafe { vt_tool_report_free(&mut raw) };
        report
    }
}

struct Options {
    forced: Option<String>,
    rustfmt: bool,
    list: bool,
    file: Option<String>,
}

fn parse_args(args: impl Iterator<Item = String>) -> Result<Option<Options>, String> {
    let mut options = Options {
        forced: None,
        rustfmt: true,
        list: false,
        file: None,
    };
    let mut args = args.peekable();
    let mut positional = Vec::new();
    while let Some(arg) = args.next() {
        match arg.as_str() {
            "-h" | "--help" => return Ok(None),
            "--list" => options.list = true,
            "--no-rustfmt" => options.rustfmt = false,
            "--macro" => match args.next() {
                Some(name) => options.forced = Some(name),
                None => return Err("--macro needs a macro's name".into()),
            },
            "--" => positional.extend(args.by_ref()),
            _ if arg.starts_with("--macro=") => {
                options.forced = Some(arg["--macro=".len()..].to_string());
            }
            _ if arg.starts_with('-') && arg != "-" => {
                return Err(format!("unknown option `{arg}`"));
            }
            _ => positional.push(arg),
        }
    }
    if positional.len() > 1 {
        return Err("one FILE at a time".into());
    }
    options.file = positional.pop();
    if options.file.is_none() && !options.list {
        return Err("no FILE given (`-` reads standard input)".into());
    }
    Ok(Some(options))
}

/// The expansions through rustfmt, or None when it is missing or fails.
fn rustfmt(code: &[u8]) -> Option<Vec<u8>> {
    let mut child = Command::new("rustfmt")
        .args(["--edition", "2021"])
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::null())
        .spawn()
        .ok()?;
    let mut stdin = child.stdin.take()?;
    let input = code.to_vec();
    // Written from a thread so that a large output cannot block both pipes.
    let writer = std::thread::spawn(move || stdin.write_all(&input));
    let output = child.wait_with_output().ok()?;
    let written = writer.join().ok()?.is_ok();
    (written && output.status.success() && !output.stdout.is_empty()).then_some(output.stdout)
}

fn fail(message: &str) -> ExitCode {
    eprintln!("vantrelo-expand: {message}");
    ExitCode::from(2)
}

/// Writes to a stream that may be closed early (`| head`).
fn emit(mut stream: impl Write, bytes: &[u8]) {
    let _ = stream.write_all(bytes).and_then(|()| stream.flush());
}

fn main() -> ExitCode {
    let options = match parse_args(std::env::args().skip(1)) {
        Ok(Some(options)) => options,
        Ok(None) => {
            println!("{USAGE}");
            return ExitCode::SUCCESS;
        }
        Err(message) => {
            return fail(&format!(
                "{message}\n{}",
                USAGE.lines().take(2).collect::<Vec<_>>().join("\n")
            ))
        }
    };
    if options.list {
        // SAFETY: vt_tool_list only fills the report.
        let report = Report::take(|raw| unsafe { vt_tool_list(raw) });
        emit(io::stdout().lock(), &report.out);
        return ExitCode::SUCCESS;
    }
    if let Some(name) = &options.forced {
        // SAFETY: the pointer and length describe `name`.
        if unsafe { vt_tool_is_macro(name.as_ptr(), name.len()) } == 0 {
            return fail(&format!("unknown macro `{name}` (--list prints the names)"));
        }
    }
    let file = options.file.expect("checked by parse_args");
    let (name, source) = if file == "-" {
        let mut source = Vec::new();
        if let Err(e) = io::stdin().lock().read_to_end(&mut source) {
            return fail(&format!("cannot read standard input: {e}"));
        }
        ("<stdin>".to_string(), source)
    } else {
        match std::fs::read(&file) {
            Ok(source) => (file.clone(), source),
            Err(e) => return fail(&format!("cannot read {file}: {e}")),
        }
    };
    let forced = options.forced.as_deref().unwrap_or("");
    let forced_ptr = if options.forced.is_some() {
        forced.as_ptr()
    } else {
        std::ptr::null()
    };
    // SAFETY: every pointer and length describes a live buffer; the forced
    // name is null when there is none.
    let report = Report::take(|raw| unsafe {
        vt_tool_expand(
            name.as_ptr(),
            name.len(),
            source.as_ptr(),
            source.len(),
            forced_ptr,
            forced.len(),
            raw,
        )
    });
    if report.status == STATUS_BAD_INPUT {
        return fail(String::from_utf8_lossy(&report.err).trim_end());
    }
    let formatted = if options.rustfmt && !report.out.is_empty() {
        rustfmt(&report.out)
    } else {
        None
    };
    emit(
        io::stdout().lock(),
        formatted.as_deref().unwrap_or(&report.out),
    );
    emit(io::stderr().lock(), &report.err);
    ExitCode::from(report.status as u8)
}
