//! Crates built by cargo itself, for what a trybuild case cannot ask of
//! rustc: documentation of private items, and `RUSTFLAGS`, which reach this
//! crate too when cargo is given no `--target`. Each is a small package written
//! under cargo's temporary folder for tests, with a target folder of its own
//! that stays there between runs (later runs rebuild only what changed).
//! They build offline: their dependencies are this crate's own
//! dev-dependencies, which cargo has downloaded already.

use std::path::{Path, PathBuf};
use std::process::{Command, Output};

/// Writes the package `name` (a library of `source`, depending on this
/// crate and on `dependencies`, manifest lines) and returns its folder.
fn package(name: &str, dependencies: &str, source: &str) -> PathBuf {
    let dir = Path::new(env!("CARGO_TARGET_TMPDIR")).join(name);
    std::fs::create_dir_all(dir.join("src")).expect("create the package folder");
    // `[workspace]`: the folder lies inside this workspace's target folder,
    // and the package is no member of it.
    let manifest = format!(
        "[package]\nname = \"{name}\"\nversion = \"0.0.0\"\nedition = \"2021\"\n\
         [dependencies]\nvantrelo-proc-macros = {{ path = '{}' }}\n{dependencies}\n\
         [workspace]\n",
        env!("CARGO_MANIFEST_DIR")
    );
    std::fs::write(dir.join("Cargo.toml"), manifest).expect("write Cargo.toml");
    std::fs::write(dir.join("src/lib.rs"), source).expect("write src/lib.rs");
    dir
}

/// Runs cargo with `args` on the package in `dir`, with `rustflags` as the
/// only flags: none of the caller's flags reach it.
fn cargo(dir: &Path, args: &[&str], rustflags: &str) -> Output {
    Command::new(env!("CARGO"))
        .args(args)
        .arg("--offline")
        .arg("--manifest-path")
        .arg(dir.join("Cargo.toml"))
        .arg("--target-dir")
        .arg(dir.join("target"))
        .env_remove("CARGO_ENCODED_RUSTFLAGS")
        .env_remove("CARGO_BUILD_RUSTFLAGS")
        .env_remove("RUSTDOCFLAGS")
        .env_remove("CARGO_ENCODED_RUSTDOCFLAGS")
        .env("RUSTFLAGS", rustflags)
        .env("CARGO_TERM_COLOR", "never")
        .output()
        .expect("run cargo")
}

#[test]
fn private_documentation_lists_no_fallback_function() {
    let dir = package(
        "private_docs",
        "serde = { version = \"1\", features = [\"derive\"] }\nlog = \"0.4\"",
        r#"//! A crate whose private items are documented.

/// Private, and documented all the same.
#[vantrelo_proc_macros::deserialize_default_on_error]
#[derive(Default, serde::Deserialize)]
struct Settings {
    port: u16,
}
"#,
    );
    let output = cargo(&dir, &["doc", "--no-deps", "--document-private-items"], "");
    assert!(
        output.status.success(),
        "cargo doc failed:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    let listing = std::fs::read_to_string(dir.join("target/doc/private_docs/all.html"))
        .expect("read the list of items");
    assert!(
        listing.contains("struct.Settings.html"),
        "the private struct is not listed"
    );
    assert!(
        !listing.contains("__deserialize_"),
        "a fallback function is listed"
    );
}

#[test]
fn failures_under_panic_abort_still_show_their_messages() {
    // A panic in a macro built with panic=abort aborts rustc with no text:
    // these messages reach the user only through compile_error!.
    let dir = package(
        "panic_abort",
        "",
        "#[derive(vantrelo_proc_macros::EnumDisplay)]
pub struct NotAnEnum;

#[vantrelo_proc_macros::deserialize_default_on_error]
pub enum NotAStruct {
    A,
}
",
    );
    let output = cargo(&dir, &["build"], "-Cpanic=abort");
    let stderr = String::from_utf8_lossy(&output.stderr);
    assert!(!output.status.success(), "{stderr}");
    let expected = [
        (
            "error: EnumDisplay derive macro can only be applied to enums; NotAnEnum is not an enum",
            "src/lib.rs:1:",
        ),
        (
            "error: macro can only be applied to struct definitions",
            "src/lib.rs:4:",
        ),
    ];
    for (message, place) in expected {
        let at = stderr
            .find(message)
            .unwrap_or_else(|| panic!("no {message:?} in:\n{stderr}"));
        let next_line = stderr[at..].lines().nth(1).unwrap_or_default();
        assert!(
            next_line.contains(place),
            "{message:?} not at {place}:\n{stderr}"
        );
    }
    assert!(!stderr.contains("SIGABRT"), "{stderr}");
}
