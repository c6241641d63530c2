//! The core's flags for MSVC's `cl.exe`, and for `clang-cl`, which takes
//! the same: chosen from what the target asks for alone, so that the choice
//! is checked on any host (`rustc --test build.rs`); `cc` finds and runs
//! the compiler.

/// The optimisation: `/O1`, MSVC's lightest. MSVC has no `-Og`; `/Od`
/// would make every macro use several times slower, and `/O2` buys speed
/// with more inlining, compiled in every user's clean build for expansions
/// that take milliseconds (the trade `-Og` makes for GCC and clang).
pub const OPT_LEVEL: &str = "/O1";

/// Whether the compiler takes cl's flags, by its file name: `cl`, or
/// `clang-cl` (versioned or not), with `.exe` or without. `cc` says so for
/// the compilers it finds; this covers a CXX that names one.
pub fn is_msvc_style(program: &str) -> bool {
    let bytes = program.as_bytes();
    let mut start = bytes.len();
    while start > 0 && bytes[start - 1] != b'/' && bytes[start - 1] != b'\\' {
        start -= 1;
    }
    let mut name = &program[start..];
    if name.len() > 4 && name[name.len() - 4..].eq_ignore_ascii_case(".exe") {
        name = &name[..name.len() - 4];
    }
    name.eq_ignore_ascii_case("cl") || name.eq_ignore_ascii_case("clang-cl") || {
        name.len() > 9
            && name[..9].eq_ignore_ascii_case("clang-cl-")
            && name.as_bytes()[9].is_ascii_digit()
    }
}

/// Whether the C runtime is linked statically: `crt-static` among the
/// target's features (`CARGO_CFG_TARGET_FEATURE`, comma-separated), as
/// rustc then links the Rust code against the static one. Objects compiled
/// for the other runtime do not link with it.
pub fn static_crt(target_features: &str) -> bool {
    let bytes = target_features.as_bytes();
    let mut from = 0;
    for i in 0..bytes.len() + 1 {
        if i == bytes.len() || bytes[i] == b',' {
            if &target_features[from..i] == "crt-static" {
                return true;
            }
            from = i + 1;
        }
    }
    false
}

/// The core's flags, for `cl.exe` and `clang-cl` alike.
pub fn flags(static_crt: bool) -> [&'static str; 7] {
    [
        // The core is C++20.
        "/std:c++20",
        // C++ exceptions unwind, running destructors (only when asked);
        // `extern "C"` functions throw nothing, as `vt_expand` catches all.
        "/EHsc",
        // The sources and the texts the core makes are UTF-8, whatever the
        // code page of the machine.
        "/utf-8",
        // The standard's rules (two-phase lookup, no extensions), as GCC
        // and clang apply them.
        "/permissive-",
        // `__cplusplus` says the standard compiled to (else 199711L).
        "/Zc:__cplusplus",
        OPT_LEVEL,
        // The C runtime rustc links: static, or the DLL.
        if static_crt { "/MT" } else { "/MD" },
    ]
}

#[cfg(test)]
mod tests {
    use super::*;

    #[test]
    fn compilers_that_take_cl_flags() {
        let cases = [
            ("cl", true),
            ("cl.exe", true),
            ("CL.EXE", true),
            ("C:\\VS\\bin\\Hostx64\\x64\\cl.exe", true),
            ("clang-cl", true),
            ("C:/LLVM/bin/clang-cl.exe", true),
            ("clang-cl-17", true),
            ("clang", false),
            ("clang++.exe", false),
            ("g++", false),
            ("x86_64-w64-mingw32-g++", false),
            ("icl.exe", false),
            ("clang-clx", false),
        ];
        for (program, expected) in cases {
            assert_eq!(is_msvc_style(program), expected, "{program}");
        }
    }

    #[test]
    fn the_c_runtime_follows_crt_static() {
        let cases = [
            ("crt-static", true),
            ("fxsr,sse,crt-static,sse2", true),
            ("fxsr,sse,sse2", false),
            ("", false),
            ("crt-static-extra,fxsr", false),
            ("no-crt-static", false),
        ];
        for (features, expected) in cases {
            assert_eq!(static_crt(features), expected, "{features}");
            let crt = if expected { "/MT" } else { "/MD" };
            assert_eq!(flags(expected)[6], crt);
        }
    }
}
