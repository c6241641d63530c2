//! Compiles the C++ core (every `.cpp` under `src/`) into a static library
//! that the proc-macro crate links.
//!
//! The sources are compiled as a fixed number of large translation units:
//! the headers are parsed once per unit instead of once per file, which
//! makes a clean build several times faster. The number of units and the
//! files in each depend on the sources alone, never on the machine or on
//! `-j`, so the same sources give the same library everywhere. The CMake
//! build compiles the same files one by one.
//!
//! On Unix hosts the compiler is run directly, the units side by side as far
//! as cargo's jobserver allows, so a user's clean build does not first
//! compile the `cc` crate; the variables read are the ones `cc` reads, in
//! its order of precedence. Elsewhere `cc` itself finds and drives the
//! toolchain, on one unit (it compiles serially).
//!
//! This script is compiled in every clean build of every user, so it is
//! written to compile fast. What that costs in the code, measured in
//! instructions of the rustc that compiles it (callgrind), is six rules,
//! each enforced by `clippy.toml` (these lints are denied here):
//!
//! - Texts are leaked into `&'static str`, made by `concat` (and values
//!   shown by `shown`), so that rustc compiles no drop code for them on
//!   every path out of a function: 41 M instructions.
//! - A `Command` is never dropped: `command` makes each, kept in a
//!   `ManuallyDrop`, so that rustc compiles no drop code for it (and its
//!   map of environment changes): 40 M.
//! - Nor is a `Vec`, nor the bytes of a file read whole: lists of texts are
//!   `List`s (`list`), a `ManuallyDrop`, the other `Vec`s are kept in one,
//!   and `read_or_empty` leaks what it read, so that no call that one of
//!   them outlives needs its drop code on the way out: 36 M.
//! - No formatting macro but in `concat`, `shown`, `say` (cargo's lines)
//!   and `fail` (the message that ends the script): 38 M.
//! - Index loops, not iterator adapters, and `arg` in a loop, not the
//!   generic `args`: each adapter is a type rustc compiles anew, 47 M.
//! - No std algorithm that is generic over its input (sorting, substring
//!   search, `replace`): a selection loop and `find` over bytes instead,
//!   190 M.
//!
//! Plain Rust otherwise: the other values it owns (files, children, folder
//! entries, the jobserver) are dropped, as keeping them saved less than
//! 10 M each (2 to 6 M). Each figure above is what its rule saved when it
//! was measured; with the six rules rustc compiles the script in 0.64 G
//! instructions, as cargo compiles a dependency's build script (with none,
//! before the failures' causes and the instrumenting flags came, it took
//! 0.96 G). The compilers are child processes that the script polls, with
//! no threads. Its modules read alone: `units` (which files, in which
//! unit), `toolchain` (the variables that choose the compiler and its
//! flags), `shell_words` (their quoting), `jobserver` (running the compiles
//! within cargo's jobs), `archive` (checking the library made), `diagnosis`
//! (why a compile failed) and `msvc` (the flags of the route through `cc`
//! for MSVC).

#![deny(clippy::disallowed_macros, clippy::disallowed_methods)]
// Index loops (see above).
#![allow(clippy::needless_range_loop)]

use std::env;

#[path = "build_script/diagnosis.rs"]
mod diagnosis;
#[path = "build_script/units.rs"]
mod units;

// The route of non-Unix hosts, through `cc`, is taken on any host when the
// script is compiled with `--cfg vantrelo_cc_route` (test.sh's one-unit
// step, whose crate has `cc` as a build-dependency everywhere), so that it
// is built and run on Linux too.
#[cfg(any(not(unix), vantrelo_cc_route))]
#[path = "build_script/msvc.rs"]
mod msvc;
// Its choices are checked on every host.
#[cfg(all(test, unix, not(vantrelo_cc_route)))]
#[path = "build_script/msvc.rs"]
mod msvc;

#[cfg(all(unix, not(vantrelo_cc_route)))]
#[path = "build_script/archive.rs"]
mod archive;
#[cfg(all(unix, not(vantrelo_cc_route)))]
#[path = "build_script/jobserver.rs"]
mod jobserver;
#[cfg(all(unix, not(vantrelo_cc_route)))]
#[path = "build_script/shell_words.rs"]
mod shell_words;
#[cfg(all(unix, not(vantrelo_cc_route)))]
#[path = "build_script/toolchain.rs"]
mod toolchain;

/// How many translation units the core is compiled as on Unix. With the
/// core's light headers two build fastest on two cores (the common CI
/// machine) and lose only a few tenths of a second to three on many cores.
const CORE_UNITS: usize = 2;

/// The core's optimisation (`-Og`), whatever the cargo profile: the macros
/// run in every build of every user, who cannot set a dependency's
/// opt-level. GCC compiles the core at `-Og` in half the instructions of
/// `-O1`, and a macro use then costs 1 to 4 % more (`bench/compile_cost.sh`,
/// `bench/run.sh`); clang takes `-Og` as `-O1`. User flags come after it and
/// can override it.
const CORE_OPT_LEVEL: &str = "g";

/// clang's optimisation of the core: `-O1` (clang takes `-Og` as `-O1`)
/// with its inliner off, which was half of what `-O1` cost to compile the
/// core; the accessors every path calls are inlined all the same
/// (`VANTRELO_ALWAYS_INLINE`). The cold code (`units::COLD_UNIT`: the
/// generators, the registry, the attribute reader, ...) is compiled at
/// `-O0`. Against `-Og` for the whole core, measured side by side with
/// clang 16 (`bench/compile_cost.sh`, `bench/core_cost.py`): the core's
/// units in half the instructions (3.1 G against 6.2 G), and the core's own
/// cost per use up by a half, 3 to 7 % of a whole use.
#[cfg(all(unix, not(vantrelo_cc_route)))]
const CLANG_CORE_OPT: [&str; 2] = ["-O1", "-fno-inline"];

/// Passes GCC runs at `-Og` that the core does without: off, they save an
/// eighth of the core's compile and cost the core's own part of a macro use
/// at most 2 % more (measured one by one and together, `bench/compile_cost.sh`
/// and `bench/core_cost.py`; the passes that cost a use more were left on).
/// Given to GCC only: clang knows them not. User flags come after them too.
#[cfg(all(unix, not(vantrelo_cc_route)))]
const GCC_PASSES_OFF: [&str; 13] = [
    "-fno-forward-propagate",
    "-fno-guess-branch-probability",
    "-fno-cprop-registers",
    "-fno-tree-ccp",
    "-fno-tree-bit-ccp",
    "-fno-reorder-blocks",
    "-fno-ipa-pure-const",
    "-fno-combine-stack-adjustments",
    "-fno-compare-elim",
    "-fno-shrink-wrap",
    "-fno-lifetime-dse",
    "-fno-tree-dominator-opts",
    "-fno-tree-copy-prop",
];

/// The function the bridge calls: a library without it links, as a shared
/// object with an undefined symbol, and then fails to load.
#[cfg(all(unix, not(vantrelo_cc_route)))]
const ENTRY: &str = "vt_expand";

/// The parts, one after another (paths, mostly).
fn concat(parts: &[&str]) -> &'static str {
    #[allow(clippy::disallowed_methods)]
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text.leak()
}

/// Prints a line for cargo, made of `parts`.
#[allow(clippy::disallowed_macros)]
fn say(parts: &[&str]) {
    println!("{}", concat(parts));
}

/// A value as text (an error, a status, a number), formatted through one
/// `dyn Display` for every type shown.
fn shown(value: &dyn std::fmt::Display) -> &'static str {
    std::fmt::format(format_args!("{value}")).leak()
}

fn main() {
    let src = concat(&[cargo_path("CARGO_MANIFEST_DIR"), "/src"]);
    let out_dir = cargo_path("OUT_DIR");
    // One unit also on request, the way a non-Unix host builds it; `cc`
    // is a build-dependency there only, so on Unix the one unit is still
    // compiled by the script itself.
    say(&["cargo:rerun-if-env-changed=VANTRELO_BUILD_ONE_UNIT"]);
    let one_unit = !cfg!(all(unix, not(vantrelo_cc_route)))
        || matches!(var("VANTRELO_BUILD_ONE_UNIT"), Some("1"));
    let parts = if one_unit { 1 } else { CORE_UNITS };
    #[cfg(all(unix, not(vantrelo_cc_route)))]
    {
        let tools = toolchain::Toolchain::from_env();
        let units = units::write_units(src, parts, tools.clang, out_dir);
        compile(&tools, units, src, out_dir);
    }
    #[cfg(any(not(unix), vantrelo_cc_route))]
    {
        let units = units::write_units(src, parts, false, out_dir);
        compile(units, src, out_dir);
    }
}

/// A folder cargo names, which the sources' paths are written under.
fn cargo_path(var: &str) -> &'static str {
    match env::var(var) {
        Ok(path) => path.leak(),
        Err(e) => fail(concat(&[
            var,
            ": ",
            shown(&e),
            " (the paths of the build must be UTF-8)",
        ])),
    }
}

/// The value of an environment variable; `None` when it is not set, or
/// not UTF-8 (no value the script reads can be used then).
fn var(name: &str) -> Option<&'static str> {
    match env::var(name) {
        Ok(value) => Some(value.leak()),
        Err(_) => None,
    }
}

/// Ends the build script with `message`, printed last so that it is the
/// first thing a user reads at the bottom of cargo's output.
#[allow(clippy::disallowed_macros)]
fn fail(message: &str) -> ! {
    eprintln!("\nerror: {message}");
    std::process::exit(1);
}

/// Ends the build script for a file it could not `read` or `write`.
fn failed(doing: &str, path: &str, e: std::io::Error) -> ! {
    fail(concat(&["cannot ", doing, " ", path, ": ", shown(&e)]))
}

/// A command that runs `program` with `args` first. Never dropped (see
/// the top).
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn command(program: &str, args: &[&str]) -> std::mem::ManuallyDrop<std::process::Command> {
    #[allow(clippy::disallowed_methods)]
    let mut command = std::mem::ManuallyDrop::new(std::process::Command::new(program));
    for &arg in args {
        command.arg(arg);
    }
    command
}

/// Where `needle` first occurs in `haystack` from `from` on.
fn find(haystack: &[u8], needle: &[u8], from: usize) -> Option<usize> {
    let mut at = from;
    while at + needle.len() <= haystack.len() {
        if haystack[at..].starts_with(needle) {
            return Some(at);
        }
        at += 1;
    }
    None
}

/// A list of texts, never dropped (see the top).
type List = std::mem::ManuallyDrop<Vec<&'static str>>;

/// An empty `List`.
fn list() -> List {
    #[allow(clippy::disallowed_methods)]
    std::mem::ManuallyDrop::new(Vec::new())
}

/// A file's bytes, or nothing when it cannot be read.
fn read_or_empty(path: &str) -> &'static [u8] {
    std::fs::read(path).unwrap_or_default().leak()
}

/// Compiles the units and archives the objects, running everything in
/// `OUT_DIR` with the names relative to it; the sources are reached through
/// a link there (see `link_sources`).
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn compile(tools: &toolchain::Toolchain, units: &[&str], src: &str, out_dir: &str) {
    use jobserver::Slot;
    use std::io::Write;
    use std::process::Stdio;

    // No -g: nobody steps through a proc macro's C++ from a user's build,
    // and debug info costs a tenth of the compile time.
    let opt = concat(&["-O", CORE_OPT_LEVEL]);
    let include = link_sources(src, out_dir);
    let ours = ["-fPIC", "-Wall", "-Wextra", "-I", include];
    #[allow(clippy::disallowed_methods)]
    let mut slots = std::mem::ManuallyDrop::new(Vec::new());
    for unit in units {
        let mut command = command(tools.compiler[0], &tools.compiler[1..]);
        command.arg("-std=c++20");
        if !tools.clang {
            command.arg(opt);
        } else if *unit == units::COLD_UNIT {
            command.arg("-O0");
        } else {
            for &arg in &CLANG_CORE_OPT {
                command.arg(arg);
            }
        }
        for &arg in &ours {
            command.arg(arg);
        }
        if tools.gcc {
            for &arg in &GCC_PASSES_OFF {
                command.arg(arg);
            }
        }
        for &arg in tools.flags.iter() {
            command.arg(arg);
        }
        command.arg("-c").arg(unit).arg("-o").arg(object_of(unit));
        // The compiler's output goes to a file, read once it has ended: a
        // failed unit's errors then come whole, never interleaved, and a
        // full pipe never stops a compiler that nobody reads.
        let log_path = log_of(out_dir, unit);
        command.current_dir(out_dir).stdin(Stdio::null());
        let log = match std::fs::File::create(log_path) {
            Ok(file) => file,
            Err(e) => failed("write", log_path, e),
        };
        match log.try_clone() {
            Ok(file) => command.stdout(file),
            Err(e) => failed("write", log_path, e),
        };
        command.stderr(log);
        slots.push(Slot::Waiting(command));
    }

    jobserver::run_all(&mut slots);
    let (compiler, source) = (tools.compiler[0], tools.compiler_source);
    let mut errors = "";
    // Why the first unit that failed did, and whether the compiler could
    // be the wrong one (it did not run, or knows no C++20).
    let mut reason = "";
    let mut choose = false;
    for i in 0..units.len() {
        let (unit, slot) = (units[i], &slots[i]);
        match slot {
            Slot::Ended(status) => {
                // A warning of a unit that compiled is kept for `cargo -vv`.
                let log = read_or_empty(log_of(out_dir, unit));
                let _ = std::io::stderr().write_all(log);
                if status.success() {
                    continue;
                }
                let first = diagnosis::first_error(log);
                let line = [" failed on ", unit, " (", shown(status), ")"];
                errors = concat(&[errors, "\nerror: `", compiler, "`", source, concat(&line)]);
                if !first.is_empty() {
                    errors = concat(&[errors, ": ", first]);
                }
                if reason.is_empty() && !choose {
                    use std::os::unix::process::ExitStatusExt;
                    reason = diagnosis::cause(&diagnosis::Failure {
                        log,
                        compiler: &tools.compiler,
                        flags: &tools.flags,
                        flag_sources: &tools.flag_sources,
                        killed: status.signal().is_some(),
                    });
                    choose = diagnosis::rejects_cxx20(log);
                }
            }
            // The first that cannot start stops the rest.
            Slot::Failed(e) => {
                let line = ["\nerror: cannot run `", compiler, "`", source, ": ", e];
                errors = concat(&[errors, concat(&line)]);
                if reason.is_empty() {
                    reason = "The compiler did not run";
                }
                choose = true;
            }
            Slot::Waiting(_) | Slot::Running(..) => {}
        }
    }
    if !errors.is_empty() {
        let mut advice = reason;
        if choose {
            let to = ["choose it with CXX_", tools.triple, ", HOST_CXX or CXX"];
            advice = concat(&[reason, "; ", concat(&to)]);
        }
        if !tools.libcxx_hint.is_empty() {
            let hint = tools.libcxx_hint;
            advice = concat(&[advice, if advice.is_empty() { &hint[2..] } else { hint }]);
        }
        fail(concat(&[
            "the C++ core of vantrelo-proc-macros did not compile:",
            errors,
            if advice.is_empty() { "" } else { "\n" },
            advice,
        ]));
    }

    archive(tools, units, out_dir);
    say(&["cargo:rustc-link-search=native=", out_dir]);
    say(&["cargo:rustc-link-lib=static=vantrelo_core"]);
    if !tools.stdlib.is_empty() {
        say(&["cargo:rustc-link-lib=", tools.stdlib]);
    }
}

/// Archives the units' objects into the library, and checks that it
/// defines the entry and needs no runtime that the crate does not link.
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn archive(tools: &toolchain::Toolchain, units: &[&str], out_dir: &str) {
    use std::process::Stdio;

    let library = concat(&[out_dir, "/libvantrelo_core.a"]);
    let _ = std::fs::remove_file(library);
    let mut command = command(tools.archiver[0], &tools.archiver[1..]);
    // `D`: zero timestamps and owners in the archive, as GNU and LLVM ar
    // understand it; other archivers get the plain modifiers, and Apple's
    // the variable that asks for the same.
    if tools.target_os == "linux" {
        command.arg("crsD");
    } else {
        command.arg("crs").env("ZERO_AR_DATE", "1");
    }
    command.current_dir(out_dir).arg("libvantrelo_core.a");
    for unit in units {
        command.arg(object_of(unit));
    }
    // What the archiver says goes to the script's own error output, shown
    // when it fails and kept for `cargo -vv` otherwise.
    command.stdout(Stdio::null());
    let (archiver, source) = (&tools.archiver[0], &tools.archiver_source);
    const SET_AR: &str = "; set AR to a working archiver";
    match command.status() {
        Ok(status) if status.success() => {}
        Ok(_) => fail(concat(&[
            "`",
            archiver,
            "`",
            source,
            " failed to write ",
            library,
            SET_AR,
        ])),
        Err(e) => fail(concat(&[
            "cannot run `",
            archiver,
            "`",
            source,
            ": ",
            shown(&e),
            SET_AR,
        ])),
    }
    let found = archive::read(read_or_empty(library), ENTRY);
    if !found.runtime_symbol.is_empty() {
        let mut asked = "";
        for i in 0..tools.instrumenting.len() {
            let comma = if asked.is_empty() { "" } else { ", " };
            asked = concat(&[asked, comma, "`", tools.instrumenting[i], "`"]);
        }
        let cause = if asked.is_empty() {
            "something instruments the core (the compiler's defaults, a wrapper, a specs file): \
             add the flag that turns it off to CXXFLAGS"
        } else {
            concat(&[
                "the flags instrument the core (",
                asked,
                ") and the compiler takes no flag after them that undoes it: take them out of \
                 the variables the macros' build reads (CXXFLAGS, HOST_CXXFLAGS, CXXFLAGS_",
                tools.triple,
                ")",
            ])
        };
        fail(concat(&[
            library,
            " needs ",
            found.runtime_symbol,
            ", a symbol of a sanitizer or profiling runtime that the macro crate does not link \
             (rustc would fail to load it and report only that it cannot find the crate): ",
            cause,
        ]));
    }
    if let archive::Entry::Missing = found.entry {
        fail(concat(&[
            library,
            " does not define ",
            ENTRY,
            ", the function the macros call: its objects hold no machine code for it, as \
             link-time optimisation objects do not (the Rust linker does not compile them). The \
             core is compiled with -fno-lto when the flags ask for -flto; if link-time \
             optimisation comes from elsewhere (the compiler's defaults, a wrapper), add \
             -fno-lto to CXXFLAGS",
        ]));
    }
}

/// `vantrelo_core_0.o` for `vantrelo_core_0.cpp`.
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn object_of(unit: &str) -> &'static str {
    concat(&[unit.strip_suffix(".cpp").unwrap_or(unit), ".o"])
}

/// Where the compiler's output for `unit` goes, in `OUT_DIR`.
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn log_of(out_dir: &str, unit: &str) -> &'static str {
    concat(&[out_dir, "/", unit, ".log"])
}

/// The sources as the compiler sees them: `src`, a link in `OUT_DIR` to the
/// crate's `src/`, made anew on every run (the crate may have moved).
/// Compiled from `OUT_DIR` with relative names, the units give the same
/// command lines and the same preprocessed text wherever the crate and the
/// target folder lie, so a compiler cache (`CXX="ccache g++"`) hits across
/// target folders, checkouts and profiles. Where no link can be made, the
/// absolute path of `src/`.
#[cfg(all(unix, not(vantrelo_cc_route)))]
fn link_sources(src: &str, out_dir: &str) -> &'static str {
    let link = concat(&[out_dir, "/src"]);
    let _ = std::fs::remove_file(link);
    if std::os::unix::fs::symlink(src, link).is_err() {
        return concat(&[src]);
    }
    "src"
}

/// Compiles the one unit through `cc`, which finds the toolchain: MSVC or
/// clang-cl with cl's flags (`msvc`), or a GNU-style compiler with the
/// flags of the Unix route. What the compiler says stays off the user's
/// screen unless it fails; then the unit is compiled again to read its
/// output, and the message quotes its first error.
#[cfg(any(not(unix), vantrelo_cc_route))]
fn compile(units: &[&'static str], src: &str, out_dir: &str) {
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .debug(false)
        .include(src)
        .warnings(true)
        .extra_warnings(true)
        .cargo_warnings(false)
        .cargo_output(false);
    for &unit in units {
        build.file(concat(&[out_dir, "/", unit]));
    }
    let tool = build.get_compiler();
    let program = shown(&tool.path().display());
    let msvc = tool.is_like_msvc() || msvc::is_msvc_style(program);
    if msvc {
        let features = var("CARGO_CFG_TARGET_FEATURE").unwrap_or("");
        let static_crt = msvc::static_crt(features);
        // At level 0 `cc` adds no optimisation of its own for MSVC: the
        // core's is among the flags.
        build.opt_level(0).static_crt(static_crt);
        for &flag in &msvc::flags(static_crt) {
            build.flag(flag);
        }
    } else {
        build.std("c++20").opt_level_str(CORE_OPT_LEVEL);
    }
    let Err(e) = build.try_compile("vantrelo_core") else {
        return;
    };
    let mut command = build.get_compiler().to_command();
    let object = concat(&[out_dir, "/vantrelo_core_retry.o"]);
    if msvc {
        command.arg("/c").arg(concat(&["/Fo", object]));
    } else {
        command.arg("-c").arg("-o").arg(object);
    }
    command.arg(concat(&[out_dir, "/", units[0]]));
    let log: &[u8] = match command.output() {
        Ok(output) => {
            let mut log = output.stdout;
            log.extend_from_slice(&output.stderr);
            log.leak()
        }
        Err(_) => b"",
    };
    use std::io::Write;
    let _ = std::io::stderr().write_all(log);
    let first = diagnosis::first_error(log);
    let mut flags = list();
    let mut sources = list();
    for arg in build.get_compiler().args() {
        if let Some(arg) = arg.to_str() {
            flags.push(concat(&[arg]));
            sources.push("the flags cc gives (CXXFLAGS among them)");
        }
    }
    let reason = diagnosis::cause(&diagnosis::Failure {
        log,
        compiler: &[program],
        flags: &flags,
        flag_sources: &sources,
        killed: false,
    });
    let mut choose = "";
    if first.is_empty() || diagnosis::rejects_cxx20(log) {
        choose = "\nChoose the compiler with CXX (or HOST_CXX), or the Visual Studio environment";
    }
    fail(concat(&[
        "the C++ core of vantrelo-proc-macros did not compile:\nerror: `",
        program,
        "` failed on ",
        units[0],
        if first.is_empty() { " (" } else { ": " },
        if first.is_empty() { shown(&e) } else { first },
        if first.is_empty() { ")" } else { "" },
        if reason.is_empty() { "" } else { "\n" },
        reason,
        choose,
    ]));
}
