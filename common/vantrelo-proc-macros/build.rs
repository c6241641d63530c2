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
//! written to compile fast: plain loops over few types, no closures or
//! iterator chains where a loop does, and the compilers run as child
//! processes that it waits on, with no threads. Nothing it makes is ever
//! dropped: the script ends within seconds, and the code rustc compiles to
//! drop values (and to drop them again on every unwinding path) costs more
//! than all the rest of a statement. Texts are leaked into `&'static str`
//! (`concat`, `var`, `read`, `shown`), and what owns an operating system
//! resource is kept in a `ManuallyDrop`. Its modules read alone:
//! `units` (which files, in which unit), `toolchain` (the variables that
//! choose the compiler and its flags), `shell_words` (their quoting),
//! `jobserver` (running the compiles within cargo's jobs) and `archive`
//! (checking the library made).

// Index loops where an iterator would be one more type for rustc to compile.
#![allow(clippy::needless_range_loop)]

use std::env;
use std::fmt;

#[path = "build_script/units.rs"]
mod units;

#[cfg(unix)]
#[path = "build_script/archive.rs"]
mod archive;
#[cfg(unix)]
#[path = "build_script/jobserver.rs"]
mod jobserver;
#[cfg(unix)]
#[path = "build_script/shell_words.rs"]
mod shell_words;
#[cfg(unix)]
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

/// Passes GCC runs at `-Og` that the core does without: off, they save a
/// tenth of the core's compile and cost a macro use at most 1 % more
/// (measured one by one, `bench/compile_cost.sh` and the core's cost per
/// use). Given to GCC only: clang knows them not. User flags come after
/// them too.
const GCC_PASSES_OFF: [&str; 8] = [
    "-fno-forward-propagate",
    "-fno-guess-branch-probability",
    "-fno-cprop-registers",
    "-fno-tree-ccp",
    "-fno-tree-bit-ccp",
    "-fno-reorder-blocks",
    "-fno-ipa-pure-const",
    "-fno-combine-stack-adjustments",
];

/// The function the bridge calls: a library without it links, as a shared
/// object with an undefined symbol, and then fails to load.
#[cfg(unix)]
const ENTRY: &str = "vt_expand";

fn main() {
    let manifest_dir = cargo_path("CARGO_MANIFEST_DIR");
    let src = concat(&[manifest_dir, "/src"]);
    let out_dir = cargo_path("OUT_DIR");
    let parts = if cfg!(unix) { CORE_UNITS } else { 1 };
    let units = units::write_units(src, parts, out_dir);
    compile(&units, src, out_dir);
}

/// A folder cargo names, which the sources' paths are written under.
fn cargo_path(var: &str) -> &'static str {
    match env::var(var) {
        Ok(path) => path.leak(),
        Err(e) => fail(&[
            var,
            ": ",
            shown(&e),
            " (the paths of the build must be UTF-8)",
        ]),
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

/// Prints a line for cargo, made of `parts`.
fn say(parts: &[&str]) {
    println!("{}", concat(parts));
}

/// Ends the build script with a message made of `parts`, printed last so
/// that it is the first thing a user reads at the bottom of cargo's output.
fn fail(parts: &[&str]) -> ! {
    eprintln!("\nerror: {}", concat(parts));
    std::process::exit(1);
}

/// Ends the build script for a file it could not `read` or `write`.
fn failed(doing: &str, path: &str, e: std::io::Error) -> ! {
    fail(&["cannot ", doing, " ", path, ": ", shown(&e)])
}

/// A file's bytes; when it cannot be read, the end of the build if it
/// `must` be read, and nothing otherwise.
fn read(path: &str, must: bool) -> &'static [u8] {
    match std::fs::read(path) {
        Ok(bytes) => bytes.leak(),
        Err(e) if must => failed("read", path, e),
        Err(_) => &[],
    }
}

/// The parts, one after another (paths, mostly).
fn concat(parts: &[&str]) -> &'static str {
    let mut text = String::new();
    for part in parts {
        text.push_str(part);
    }
    text.leak()
}

/// A value as text (an error, a status, a number), formatted through one
/// `dyn Display` for every type shown.
fn shown(value: &dyn fmt::Display) -> &'static str {
    fmt::format(format_args!("{value}")).leak()
}

/// A command that runs `program` with `args` first. Never dropped: the
/// code that drops a `Command` (its map of environment changes) would be a
/// large part of what compiling this script costs.
#[cfg(unix)]
fn command(program: &str, args: &[&str]) -> std::mem::ManuallyDrop<std::process::Command> {
    let mut command = std::mem::ManuallyDrop::new(std::process::Command::new(program));
    for &arg in args {
        command.arg(arg);
    }
    command
}

/// Whether `needle` occurs in `haystack` at `at`.
#[cfg(unix)]
fn occurs_at(haystack: &[u8], needle: &[u8], at: usize) -> bool {
    at + needle.len() <= haystack.len() && &haystack[at..at + needle.len()] == needle
}

/// Where `needle` first occurs in `haystack` from `from` on.
#[cfg(unix)]
fn find(haystack: &[u8], needle: &[u8], from: usize) -> Option<usize> {
    let mut at = from;
    while at + needle.len() <= haystack.len() {
        if occurs_at(haystack, needle, at) {
            return Some(at);
        }
        at += 1;
    }
    None
}

/// Compiles the units and archives the objects, running everything in
/// `OUT_DIR` with the names relative to it; the sources are reached through
/// a link there (see `link_sources`).
#[cfg(unix)]
fn compile(units: &[&'static str], src: &'static str, out_dir: &str) {
    use jobserver::Slot;
    use std::io::Write;
    use std::mem::ManuallyDrop;
    use std::process::Stdio;

    let tools = toolchain::Toolchain::from_env();
    // No -g: nobody steps through a proc macro's C++ from a user's build,
    // and debug info costs a tenth of the compile time.
    let ours = [
        "-std=c++20",
        concat(&["-O", CORE_OPT_LEVEL]),
        "-fPIC",
        "-Wall",
        "-Wextra",
        "-I",
        link_sources(src, out_dir),
    ];
    let mut slots = Vec::new();
    for &unit in units {
        let mut command = command(tools.compiler[0], &tools.compiler[1..]);
        for &arg in &ours {
            command.arg(arg);
        }
        if tools.gcc {
            for &arg in &GCC_PASSES_OFF {
                command.arg(arg);
            }
        }
        for &flag in tools.flags {
            command.arg(flag);
        }
        command.arg("-c").arg(unit).arg("-o").arg(object_of(unit));
        // The compiler's output goes to a file, read once it has ended: a
        // failed unit's errors then come whole, never interleaved, and a
        // full pipe never stops a compiler that nobody reads.
        let log_path = log_of(out_dir, unit);
        command.current_dir(out_dir).stdin(Stdio::null());
        let log = match std::fs::File::create(log_path) {
            Ok(file) => ManuallyDrop::new(file),
            Err(e) => failed("write", log_path, e),
        };
        command.stdout(match log.try_clone() {
            Ok(file) => file,
            Err(e) => failed("write", log_path, e),
        });
        command.stderr(ManuallyDrop::into_inner(log));
        slots.push(Slot::Waiting(command));
    }

    jobserver::run_all(&mut slots);
    let (compiler, source) = (tools.compiler[0], tools.compiler_source);
    let mut errors = "";
    for i in 0..units.len() {
        match &slots[i] {
            Slot::Ended(status) => {
                // A warning of a unit that compiled is kept for `cargo -vv`.
                let _ = std::io::stderr().write_all(read(log_of(out_dir, units[i]), false));
                if !status.success() {
                    let (unit, status) = (units[i], shown(status));
                    let line = ["\nerror: `", compiler, "`", source, " failed on ", unit];
                    errors = concat(&[errors, concat(&line), " (", status, ")"]);
                }
            }
            // The first that cannot start stops the rest.
            Slot::Failed(e) => {
                let line = ["\nerror: cannot run `", compiler, "`", source, ": ", e];
                errors = concat(&[errors, concat(&line)]);
            }
            Slot::Waiting(_) | Slot::Running(..) => {}
        }
    }
    if !errors.is_empty() {
        fail(&[
            "the C++ core of vantrelo-proc-macros did not compile:",
            errors,
            "\nThe compiler must support C++20 (GCC 11+, clang 14+); choose it with CXX_",
            tools.triple,
            ", HOST_CXX or CXX",
            tools.libcxx_hint,
        ]);
    }

    archive(&tools, units, out_dir);
    say(&["cargo:rustc-link-search=native=", out_dir]);
    say(&["cargo:rustc-link-lib=static=vantrelo_core"]);
    if !tools.stdlib.is_empty() {
        say(&["cargo:rustc-link-lib=", tools.stdlib]);
    }
}

/// Archives the units' objects into the library, and checks that it
/// defines the entry.
#[cfg(unix)]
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
    for &unit in units {
        command.arg(object_of(unit));
    }
    // What the archiver says goes to the script's own error output, shown
    // when it fails and kept for `cargo -vv` otherwise.
    command.stdout(Stdio::null());
    let (archiver, source) = (tools.archiver[0], tools.archiver_source);
    const SET_AR: &str = "; set AR to a working archiver";
    match command.status() {
        Ok(status) if status.success() => {}
        Ok(_) => fail(&[
            "`",
            archiver,
            "`",
            source,
            " failed to write ",
            library,
            SET_AR,
        ]),
        Err(e) => fail(&[
            "cannot run `",
            archiver,
            "`",
            source,
            ": ",
            shown(&e),
            SET_AR,
        ]),
    }
    if let archive::Entry::Missing = archive::find_entry(read(library, false), ENTRY) {
        fail(&[
            library,
            " does not define ",
            ENTRY,
            ", the function the macros call: its objects hold no machine code for it, as \
             link-time optimisation objects do not (the Rust linker does not compile them). The \
             core is compiled with -fno-lto when the flags ask for -flto; if link-time \
             optimisation comes from elsewhere (the compiler's defaults, a wrapper), add \
             -fno-lto to CXXFLAGS",
        ]);
    }
}

/// `vantrelo_core_0.o` for `vantrelo_core_0.cpp`.
#[cfg(unix)]
fn object_of(unit: &str) -> &'static str {
    concat(&[&unit[0..unit.len() - ".cpp".len()], ".o"])
}

/// Where the compiler's output for `unit` goes, in `OUT_DIR`.
#[cfg(unix)]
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
#[cfg(unix)]
fn link_sources(src: &'static str, out_dir: &str) -> &'static str {
    let link = concat(&[out_dir, "/src"]);
    let _ = std::fs::remove_file(link);
    if std::os::unix::fs::symlink(src, link).is_err() {
        return src;
    }
    "src"
}

#[cfg(not(unix))]
fn compile(units: &[&'static str], src: &str, out_dir: &str) {
    let mut build = cc::Build::new();
    build
        .cpp(true)
        .std("c++20")
        .debug(false)
        .include(src)
        .warnings(true);
    for &unit in units {
        build.file(concat(&[out_dir, "/", unit]));
    }
    if build.get_compiler().is_like_msvc() {
        // MSVC has no -Og: /O1, its lightest optimisation. The core throws
        // and catches C++ exceptions, which MSVC unwinds (running
        // destructors) only when asked.
        build.opt_level(1).flag("/EHsc");
    } else {
        build.opt_level_str(CORE_OPT_LEVEL);
    }
    build.compile("vantrelo_core");
}
