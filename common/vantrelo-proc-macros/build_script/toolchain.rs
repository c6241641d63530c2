//! The compiler, archiver, flags and C++ standard library that the build's
//! environment chooses, read the way the `cc` crate reads them for the host
//! (a proc macro always runs on the host; cargo gives its build script the
//! host as `TARGET`).

use std::env;
use std::path::Path;
use std::process::Stdio;

use crate::{concat, fail, find, list, var, List};

pub struct Toolchain {
    /// The compiler and the arguments that come with it: a wrapper's
    /// (`ccache g++` is the program `ccache` and the argument `g++`), the
    /// target's.
    pub compiler: List,
    /// ` (from VAR)`, naming the variable that chose the compiler, or nothing.
    pub compiler_source: &'static str,
    pub archiver: List,
    pub archiver_source: &'static str,
    /// `CPPFLAGS`, then `CXXFLAGS`, then what must come after them.
    pub flags: List,
    /// The variable each flag came from (`build.rs` for those it adds).
    pub flag_sources: List,
    /// The C++ standard library to link (`stdc++`, `c++`), or nothing.
    pub stdlib: &'static str,
    /// What to add about libc++ when the compile fails, or nothing.
    pub libcxx_hint: &'static str,
    pub triple: &'static str,
    pub target_os: &'static str,
    /// Whether the compiler is GCC, by what `--version` prints.
    pub gcc: bool,
    /// Whether it is clang, LLVM's or Apple's, by what `--version` prints.
    pub clang: bool,
    /// The user's flags that instrument code (a sanitizer, coverage,
    /// profiling), which the flags added after them undo.
    pub instrumenting: List,
}

/// Flags that make the compiler instrument code with calls into a runtime
/// (a sanitizer's, gcov's, LLVM's profiler) that the macro crate does not
/// link, each with the flag that turns it off again after it. `--coverage`
/// has none (the drivers of GCC and clang put its flags after all the
/// others): it is left out of the core's flags.
const INSTRUMENTING: [(&str, &str); 6] = [
    ("-fsanitize=", "-fno-sanitize=all"),
    ("-fprofile-arcs", "-fno-profile-arcs"),
    ("-ftest-coverage", "-fno-test-coverage"),
    ("-fprofile-generate", "-fno-profile-generate"),
    ("-fprofile-instr-generate", "-fno-profile-instr-generate"),
    ("-fcoverage-mapping", "-fno-coverage-mapping"),
];

impl Toolchain {
    pub fn from_env() -> Toolchain {
        let vars = HostVars::from_env();
        let (mut compiler, compiler_source) = vars.tool("CXX");
        // What the compiler says it is; nothing when it does not run, which
        // the compile itself then reports.
        let version = if compiler.is_empty() {
            let (found, version) = default_compiler();
            compiler.push(found);
            version
        } else {
            version_of(compiler[0], &compiler[1..]).unwrap_or(b"")
        };
        let (mut archiver, archiver_source) = vars.tool("AR");
        if archiver.is_empty() {
            archiver.push("ar");
        }
        let mut flags = list();
        let mut flag_sources = list();
        vars.flags("CPPFLAGS", &mut flags, &mut flag_sources);
        vars.flags("CXXFLAGS", &mut flags, &mut flag_sources);

        let os = var("CARGO_CFG_TARGET_OS").unwrap_or("");
        if os == "macos" {
            // The architecture rustc links for, whatever the compiler
            // defaults to (a universal toolchain, a shell under Rosetta),
            // and the same deployment target as the Rust code.
            crate::say(&["cargo:rerun-if-env-changed=MACOSX_DEPLOYMENT_TARGET"]);
            let arch = var("CARGO_CFG_TARGET_ARCH").unwrap_or("");
            let arm = arch == "aarch64";
            let min = match var("MACOSX_DEPLOYMENT_TARGET") {
                Some(min) if !min.is_empty() => min,
                _ if arm => "11.0",
                _ => "10.12",
            };
            compiler.push("-arch");
            compiler.push(if arm { "arm64" } else { arch });
            compiler.push(crate::concat(&["-mmacosx-version-min=", min]));
        }

        // The C++ standard library to link, as `cc` chooses it; libc++ must
        // also be the one compiled against, or the objects do not link.
        let libcxx_default = var("CARGO_CFG_TARGET_VENDOR") == Some("apple")
            || matches!(os, "freebsd" | "openbsd" | "aix" | "wasi");
        let asks_libcxx = has_flag(&flags, "-stdlib=libc++", false);
        let stdlib = match vars.get("CXXSTDLIB") {
            Some((_, value)) => value,
            None if os == "android" => "c++_shared",
            None if libcxx_default || asks_libcxx => "c++",
            None => "stdc++",
        };
        // LLVM's clang (`clang version 16.0.6`, `Debian clang version …`) or
        // Apple's (`Apple clang version 15.0.0 (clang-1500.3.9.4)`); GCC by
        // its copyright line, printed in English.
        let clang = find(version, b"clang version", 0).is_some();
        let gcc = !clang && find(version, b"Free Software Foundation", 0).is_some();
        let mut libcxx_hint = "";
        if stdlib.starts_with("c++") && !libcxx_default && !asks_libcxx {
            if !clang {
                fail(concat(&[
                    "CXXSTDLIB=",
                    stdlib,
                    " links libc++, but `",
                    compiler[0],
                    "`",
                    compiler_source,
                    " is not clang and compiles against its own standard library: set CXX (or \
                     HOST_CXX) to clang++, which then gets -stdlib=libc++, or add the flags that \
                     select libc++'s headers to CXXFLAGS, or unset CXXSTDLIB",
                ]));
            }
            compiler.push("-stdlib=libc++");
            libcxx_hint = "; CXXSTDLIB asks for libc++: its headers and library must be \
                           installed (libc++-dev and libc++abi-dev on Debian)";
        }

        // Link-time optimisation (distributions' build flags ask for it)
        // makes objects of the compiler's intermediate code only, which the
        // Rust linker cannot compile: the library would not define the
        // core's entry. GCC and clang both take -fno-lto.
        if has_flag(&compiler, "-flto", true) || has_flag(&flags, "-flto", true) {
            flags.push("-fno-lto");
            flag_sources.push("build.rs");
        }

        // Instrumented code would need a runtime that nothing links into
        // the macro crate: rustc could not load it. `--coverage` is left
        // out of the flags and the compiler's words, and the flags that
        // undo the other instrumenting ones come after them, each where
        // the compiler takes it.
        let mut instrumenting = list();
        let mut kept = 0;
        for i in 0..flags.len() {
            let flag = flags[i];
            if is_coverage(flag) {
                instrumenting.push(flag);
                continue;
            }
            flags[kept] = flag;
            flag_sources[kept] = flag_sources[i];
            kept += 1;
            if is_instrumenting(flag) {
                instrumenting.push(flag);
            }
        }
        flags.truncate(kept);
        flag_sources.truncate(kept);
        let mut kept = 1;
        for i in 1..compiler.len() {
            let word = compiler[i];
            if is_instrumenting(word) {
                instrumenting.push(word);
            }
            if !is_coverage(word) {
                compiler[kept] = word;
                kept += 1;
            }
        }
        compiler.truncate(kept);
        for &(prefix, counter) in &INSTRUMENTING {
            if has_flag(&instrumenting, prefix, true) && accepts(&compiler, counter) {
                flags.push(counter);
                flag_sources.push("build.rs");
            }
        }

        Toolchain {
            compiler,
            compiler_source,
            archiver,
            archiver_source,
            flags,
            flag_sources,
            stdlib,
            libcxx_hint,
            triple: vars.triple,
            target_os: os,
            gcc,
            clang,
            instrumenting,
        }
    }
}

/// Whether a flag is `--coverage` (or GCC's `-coverage`), which no flag
/// after it undoes.
fn is_coverage(flag: &str) -> bool {
    flag == "--coverage" || flag == "-coverage"
}

/// Whether a flag asks for instrumented code.
fn is_instrumenting(flag: &str) -> bool {
    if is_coverage(flag) {
        return true;
    }
    for &(prefix, _) in &INSTRUMENTING {
        if flag.starts_with(prefix) {
            return true;
        }
    }
    false
}

/// Whether the compiler takes `flag`: it compiles an empty unit with it.
fn accepts(compiler: &[&str], flag: &str) -> bool {
    let mut command = crate::command(compiler[0], &compiler[1..]);
    let args = [flag, "-x", "c++", "-c", "/dev/null", "-o", "/dev/null"];
    for &arg in &args {
        command.arg(arg);
    }
    command
        .stdin(Stdio::null())
        .stdout(Stdio::null())
        .stderr(Stdio::null());
    match command.status() {
        Ok(status) => status.success(),
        Err(_) => false,
    }
}

/// What `program args --version` prints, in English whatever the user's
/// language; `None` when it does not run.
fn version_of(program: &str, args: &[&str]) -> Option<&'static [u8]> {
    let mut command = crate::command(program, args);
    let output = command
        .arg("--version")
        .env("LC_ALL", "C")
        .stderr(Stdio::null())
        .output();
    match output {
        Ok(output) => Some(output.stdout.leak()),
        Err(_) => None,
    }
}

/// The first of `c++`, `g++` and `clang++` that runs, and its version text.
fn default_compiler() -> (&'static str, &'static [u8]) {
    for &candidate in &["c++", "g++", "clang++"] {
        if let Some(version) = version_of(candidate, &[]) {
            return (candidate, version);
        }
    }
    fail("no C++ compiler found (tried c++, g++ and clang++): install g++ or clang++, or set CXX")
}

/// The variables' names, in `cc`'s order for the host: `VAR_<triple>`, then
/// `VAR_<triple with underscores>`, then `HOST_VAR` (`TARGET_VAR` when
/// cross-compiling), then `VAR`.
struct HostVars {
    triple: &'static str,
    underscored: &'static str,
    kind: &'static str,
    shell_escaped_flags: bool,
}

/// The variables read through `HostVars`, each under its four names.
const HOST_VARS: [&str; 5] = ["CXX", "CPPFLAGS", "CXXFLAGS", "AR", "CXXSTDLIB"];

impl HostVars {
    fn from_env() -> HostVars {
        let triple = var("TARGET").unwrap_or("");
        let host = var("HOST").unwrap_or("") == triple;
        crate::say(&["cargo:rerun-if-env-changed=CC_SHELL_ESCAPED_FLAGS"]);
        let escaped = var("CC_SHELL_ESCAPED_FLAGS").unwrap_or("");
        // The triple with `_` for each `-` and `.`, a piece at a time.
        let mut underscored = "";
        let bytes = triple.as_bytes();
        let mut from = 0;
        for i in 0..bytes.len() + 1 {
            let end = i == bytes.len();
            if end || bytes[i] == b'-' || bytes[i] == b'.' {
                underscored = concat(&[underscored, &triple[from..i], if end { "" } else { "_" }]);
                from = i + 1;
            }
        }
        let vars = HostVars {
            underscored,
            triple,
            kind: if host { "HOST" } else { "TARGET" },
            shell_escaped_flags: !matches!(escaped, "" | "0" | "false" | "no"),
        };
        for &name in &HOST_VARS {
            for rank in 0..4 {
                crate::say(&["cargo:rerun-if-env-changed=", vars.name(name, rank)]);
            }
        }
        vars
    }

    /// The variable's name of rank `rank`, the most specific first.
    fn name(&self, var: &'static str, rank: usize) -> &'static str {
        match rank {
            0 => crate::concat(&[var, "_", self.triple]),
            1 => crate::concat(&[var, "_", self.underscored]),
            2 => crate::concat(&[self.kind, "_", var]),
            _ => var,
        }
    }

    /// The first of the variable's names that is set, and its value.
    fn get(&self, var: &'static str) -> Option<(&'static str, &'static str)> {
        for rank in 0..4 {
            let name = self.name(var, rank);
            if let Some(value) = crate::var(name) {
                return Some((name, value));
            }
        }
        None
    }

    /// Adds the flags of every name that is set, the most specific last,
    /// split at blanks or, on request, with shell quoting.
    fn flags(
        &self,
        var: &'static str,
        flags: &mut Vec<&'static str>,
        sources: &mut Vec<&'static str>,
    ) {
        for i in 0..4 {
            let name = self.name(var, 3 - i);
            let Some(value) = crate::var(name) else {
                continue;
            };
            if let Err(e) = crate::shell_words::split(value, !self.shell_escaped_flags, flags) {
                fail(crate::concat(&[name, ": ", e]));
            }
            while sources.len() < flags.len() {
                sources.push(name);
            }
        }
    }

    /// The program a variable gives and its arguments, and ` (from VAR)`;
    /// nothing when the variable is not set, or blank. A value that names
    /// an existing file is that file, spaces and all; anything else is
    /// split with shell quoting. A relative path is made absolute, since
    /// the compiler runs in `OUT_DIR`.
    fn tool(&self, var: &'static str) -> (List, &'static str) {
        let mut words = list();
        let Some((name, value)) = self.get(var) else {
            return (words, "");
        };
        let value = value.trim_ascii();
        if Path::new(value).is_file() {
            words.push(value);
        } else if let Err(e) = crate::shell_words::split(value, false, &mut words) {
            fail(crate::concat(&[name, "=", value, ": ", e]));
        }
        if words.is_empty() {
            return (words, "");
        }
        if !words[0].starts_with('/') && find(words[0].as_bytes(), b"/", 0).is_some() {
            // `./c++`, `bin/c++`: from the package's folder, where the
            // script runs. A bare name is looked up in PATH.
            if let Ok(dir) = env::current_dir() {
                words[0] = crate::concat(&[crate::shown(&dir.display()), "/", words[0]]);
            }
        }
        (words, crate::concat(&[" (from ", name, ")"]))
    }
}

/// Whether a flag is `flag` (or, with `prefix`, begins with it).
fn has_flag(flags: &[&str], flag: &str, prefix: bool) -> bool {
    for &f in flags {
        if f == flag || (prefix && f.starts_with(flag)) {
            return true;
        }
    }
    false
}
