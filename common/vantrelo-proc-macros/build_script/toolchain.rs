//! The compiler, archiver, flags and C++ standard library that the build's
//! environment chooses, read the way the `cc` crate reads them for the host
//! (a proc macro always runs on the host; cargo gives its build script the
//! host as `TARGET`).

use std::env;
use std::path::Path;
use std::process::Stdio;

use crate::find;

pub struct Toolchain {
    /// The compiler and the arguments that come with it: a wrapper's
    /// (`ccache g++` is the program `ccache` and the argument `g++`), the
    /// target's.
    pub compiler: Vec<String>,
    /// ` (from VAR)`, naming the variable that chose the compiler, or nothing.
    pub compiler_source: String,
    pub archiver: Vec<String>,
    pub archiver_source: String,
    /// `CPPFLAGS`, then `CXXFLAGS`, then what must come after them.
    pub flags: Vec<String>,
    /// The C++ standard library to link (`stdc++`, `c++`), or nothing.
    pub stdlib: String,
    /// What to add about libc++ when the compile fails, or nothing.
    pub libcxx_hint: &'static str,
    pub triple: String,
    pub target_os: String,
}

impl Toolchain {
    pub fn from_env() -> Toolchain {
        let vars = HostVars::from_env();
        let (mut compiler, compiler_source) = vars.tool("CXX");
        if compiler.is_empty() {
            compiler.push(default_compiler().into());
        }
        let (mut archiver, archiver_source) = vars.tool("AR");
        if archiver.is_empty() {
            archiver.push("ar".into());
        }
        let mut flags = Vec::new();
        vars.flags("CPPFLAGS", &mut flags);
        vars.flags("CXXFLAGS", &mut flags);

        let target_os = env::var("CARGO_CFG_TARGET_OS").unwrap_or_default();
        let os = target_os.as_str();
        if os == "macos" {
            // The architecture rustc links for, whatever the compiler
            // defaults to (a universal toolchain, a shell under Rosetta),
            // and the same deployment target as the Rust code.
            println!("cargo:rerun-if-env-changed=MACOSX_DEPLOYMENT_TARGET");
            let arch = env::var("CARGO_CFG_TARGET_ARCH").unwrap_or_default();
            let arm = arch == "aarch64";
            let mut min = env::var("MACOSX_DEPLOYMENT_TARGET").unwrap_or_default();
            if min.is_empty() {
                min = if arm { "11.0" } else { "10.12" }.into();
            }
            compiler.push("-arch".into());
            compiler.push(if arm { "arm64".into() } else { arch });
            compiler.push(crate::concat(&["-mmacosx-version-min=", &min]));
        }

        // The C++ standard library to link, as `cc` chooses it; libc++ must
        // also be the one compiled against, or the objects do not link.
        let libcxx_default = env::var("CARGO_CFG_TARGET_VENDOR").unwrap_or_default() == "apple"
            || matches!(os, "freebsd" | "openbsd" | "aix" | "wasi");
        let asks_libcxx = has_flag(&flags, "-stdlib=libc++", false);
        let stdlib = match vars.get("CXXSTDLIB") {
            Some((_, value)) => value,
            None if os == "android" => "c++_shared".into(),
            None if libcxx_default || asks_libcxx => "c++".into(),
            None => "stdc++".into(),
        };
        let mut libcxx_hint = "";
        if stdlib.as_bytes().starts_with(b"c++") && !libcxx_default && !asks_libcxx {
            let mut version = crate::command(&compiler[0], &compiler[1..]);
            version.arg("--version").stderr(Stdio::null());
            let clang = match version.output() {
                Ok(output) => find(&output.stdout, b"clang", 0).is_some(),
                Err(_) => false,
            };
            if !clang {
                fail!(
                    "CXXSTDLIB={stdlib} links libc++, but `{}`{compiler_source} is not clang and \
                     compiles against its own standard library: set CXX (or HOST_CXX) to \
                     clang++, which then gets -stdlib=libc++, or add the flags that select \
                     libc++'s headers to CXXFLAGS, or unset CXXSTDLIB",
                    compiler[0]
                );
            }
            compiler.push("-stdlib=libc++".into());
            libcxx_hint = "; CXXSTDLIB asks for libc++: its headers and library must be \
                           installed (libc++-dev and libc++abi-dev on Debian)";
        }

        // Link-time optimisation (distributions' build flags ask for it)
        // makes objects of the compiler's intermediate code only, which the
        // Rust linker cannot compile: the library would not define the
        // core's entry. GCC and clang both take -fno-lto.
        if has_flag(&compiler, "-flto", true) || has_flag(&flags, "-flto", true) {
            flags.push("-fno-lto".into());
        }

        Toolchain {
            compiler,
            compiler_source,
            archiver,
            archiver_source,
            flags,
            stdlib,
            libcxx_hint,
            triple: vars.triple,
            target_os,
        }
    }
}

/// Whether a flag is `flag` (or, with `prefix`, begins with it).
fn has_flag(flags: &[String], flag: &str, prefix: bool) -> bool {
    for f in flags {
        if f == flag || (prefix && f.as_bytes().starts_with(flag.as_bytes())) {
            return true;
        }
    }
    false
}

/// The first of `c++`, `g++` and `clang++` that runs.
fn default_compiler() -> &'static str {
    let candidates = ["c++", "g++", "clang++"];
    for i in 0..candidates.len() {
        let mut command = crate::command(candidates[i], &[]);
        command
            .arg("--version")
            .stdout(Stdio::null())
            .stderr(Stdio::null());
        if command.status().is_ok() {
            return candidates[i];
        }
    }
    fail!("no C++ compiler found (tried c++, g++ and clang++): install g++ or clang++, or set CXX")
}

/// The variables' names, in `cc`'s order for the host: `VAR_<triple>`, then
/// `VAR_<triple with underscores>`, then `HOST_VAR` (`TARGET_VAR` when
/// cross-compiling), then `VAR`.
struct HostVars {
    triple: String,
    underscored: String,
    kind: &'static str,
    shell_escaped_flags: bool,
}

impl HostVars {
    fn from_env() -> HostVars {
        let triple = env::var("TARGET").unwrap_or_default();
        let host = env::var("HOST").unwrap_or_default() == triple;
        // The triple with `_` for each `-` and `.`, a piece at a time.
        let mut underscored = String::new();
        let bytes = triple.as_bytes();
        let mut from = 0;
        for i in 0..=bytes.len() {
            let end = i == bytes.len();
            if end || bytes[i] == b'-' || bytes[i] == b'.' {
                underscored.push_str(&triple[from..i]);
                underscored.push_str(if end { "" } else { "_" });
                from = i + 1;
            }
        }
        println!("cargo:rerun-if-env-changed=CC_SHELL_ESCAPED_FLAGS");
        let escaped = env::var("CC_SHELL_ESCAPED_FLAGS").unwrap_or_default();
        let vars = HostVars {
            triple,
            underscored,
            kind: if host { "HOST" } else { "TARGET" },
            shell_escaped_flags: !matches!(escaped.as_str(), "" | "0" | "false" | "no"),
        };
        let read = ["CXX", "CPPFLAGS", "CXXFLAGS", "AR", "CXXSTDLIB"];
        for i in 0..4 * read.len() {
            println!(
                "cargo:rerun-if-env-changed={}",
                vars.name(read[i / 4], i % 4)
            );
        }
        vars
    }

    /// The variable's name of rank `rank`, the most specific first.
    fn name(&self, var: &str, rank: usize) -> String {
        match rank {
            0 => crate::concat(&[var, "_", &self.triple]),
            1 => crate::concat(&[var, "_", &self.underscored]),
            2 => crate::concat(&[self.kind, "_", var]),
            _ => var.into(),
        }
    }

    /// The first of the variable's names that is set, and its value.
    fn get(&self, var: &str) -> Option<(String, String)> {
        for rank in 0..4 {
            let name = self.name(var, rank);
            if let Ok(value) = env::var(name.as_str()) {
                return Some((name, value));
            }
        }
        None
    }

    /// Adds the flags of every name that is set, the most specific last,
    /// split at blanks or, on request, with shell quoting.
    fn flags(&self, var: &str, flags: &mut Vec<String>) {
        for i in 0..4 {
            let name = self.name(var, 3 - i);
            let Ok(value) = env::var(name.as_str()) else {
                continue;
            };
            if let Err(e) = crate::shell_words::split(&value, !self.shell_escaped_flags, flags) {
                fail!("{name}: {e}");
            }
        }
    }

    /// The program a variable gives and its arguments, and ` (from VAR)`;
    /// nothing when the variable is not set, or blank. A value that names
    /// an existing file is that file, spaces and all; anything else is
    /// split with shell quoting. A relative path is made absolute, since
    /// the compiler runs in `OUT_DIR`.
    fn tool(&self, var: &str) -> (Vec<String>, String) {
        let mut words = Vec::new();
        let Some((name, value)) = self.get(var) else {
            return (words, String::new());
        };
        let value = value.trim_ascii();
        if Path::new(value).is_file() {
            words.push(value.into());
        } else if let Err(e) = crate::shell_words::split(value, false, &mut words) {
            fail!("{name}={value}: {e}");
        }
        if words.is_empty() {
            return (words, String::new());
        }
        let program = words[0].as_bytes();
        if !program.starts_with(b"/") && find(program, b"/", 0).is_some() {
            // `./c++`, `bin/c++`: from the package's folder, where the
            // script runs. A bare name is looked up in PATH.
            if let Ok(dir) = env::current_dir() {
                words[0] = format!("{}/{}", dir.display(), words[0]);
            }
        }
        (words, crate::concat(&[" (from ", &name, ")"]))
    }
}
