//! What the expander's tests share: running the tool, building small crates
//! with the real compiler, and token streams to compare.

#![allow(dead_code)]

use std::fs;
use std::path::{Path, PathBuf};
use std::process::{Command, Output, Stdio};
use std::str::FromStr;

use proc_macro2::{Delimiter, TokenStream, TokenTree};

pub fn fixture(name: &str) -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("tests/fixtures")
        .join(name)
}

/// Runs the tool with `args`, standard input from `stdin`.
pub fn expand(args: &[&str], stdin: &[u8]) -> Output {
    use std::io::Write;
    let mut child = Command::new(env!("CARGO_BIN_EXE_vantrelo-expand"))
        .args(args)
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .stderr(Stdio::piped())
        .spawn()
        .expect("run vantrelo-expand");
    child
        .stdin
        .take()
        .expect("piped")
        .write_all(stdin)
        .expect("write standard input");
    child.wait_with_output().expect("wait for vantrelo-expand")
}

pub fn text(bytes: &[u8]) -> String {
    String::from_utf8(bytes.to_vec()).expect("UTF-8 output")
}

pub fn workspace_root() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .parent()
        .expect("the workspace holds the package")
        .to_path_buf()
}

/// Where the crates the tests build live, with the dependencies they share.
pub fn check_dir() -> PathBuf {
    workspace_root().join("target/expand-check")
}

/// Writes a crate of its own (outside the workspace) in `dir`, pinned to
/// the workspace's lock file.
pub fn write_crate(dir: &str, name: &str, manifest_tail: &str, lib_rs: &str) -> PathBuf {
    let dir = check_dir().join(dir);
    fs::create_dir_all(dir.join("src")).expect("create the crate");
    let manifest = format!(
        "[package]\nname = \"{name}\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\
         [workspace]\n{manifest_tail}"
    );
    write_if_changed(&dir.join("Cargo.toml"), &manifest);
    write_if_changed(&dir.join("src/lib.rs"), lib_rs);
    if !dir.join("Cargo.lock").exists() {
        fs::copy(workspace_root().join("Cargo.lock"), dir.join("Cargo.lock"))
            .expect("copy the lock file");
    }
    dir
}

fn write_if_changed(path: &Path, text: &str) {
    if fs::read_to_string(path).ok().as_deref() != Some(text) {
        fs::write(path, text).expect("write a file of the crate");
    }
}

/// The packages the generated code names, which the compiler resolves
/// while it expands.
pub const NAMED_PACKAGES: &str = "\
    serde = { version = \"1\", features = [\"derive\"] }\n\
    log = \"0.4\"\n\
    clap = \"4\"\n\
    bincode = \"2\"\n";

/// The dependencies of a crate that uses the real macros.
pub fn real_dependencies() -> String {
    let root = workspace_root();
    format!(
        "[dependencies]\n\
         vantrelo-proc-macros = {{ path = {:?} }}\n\
         vantrelo-common = {{ path = {:?} }}\n{NAMED_PACKAGES}",
        root.join("common/vantrelo-proc-macros"),
        root.join("common/vantrelo-common"),
    )
}

/// cargo on a crate written by `write_crate`. RUSTC_BOOTSTRAP lets the
/// stable compiler print its expansion (`-Zunpretty=expanded`); it is set
/// on every build here so that they share their dependencies.
pub fn cargo(dir: &Path, args: &[&str]) -> Output {
    let cargo = std::env::var("CARGO").unwrap_or_else(|_| "cargo".into());
    let (command, rest) = args.split_first().expect("a cargo command");
    Command::new(cargo)
        .arg(command)
        .arg("--manifest-path")
        .arg(dir.join("Cargo.toml"))
        .arg("--target-dir")
        .arg(check_dir().join("target"))
        .args(rest)
        .env("RUSTC_BOOTSTRAP", "1")
        .output()
        .expect("run cargo")
}

/// The crate expanded by the compiler, every macro in it run.
pub fn expanded(dir: &Path) -> String {
    let output = cargo(dir, &["rustc", "-q", "--lib", "--", "-Zunpretty=expanded"]);
    assert!(
        output.status.success(),
        "expanding {}:\n{}",
        dir.display(),
        text(&output.stderr)
    );
    text(&output.stdout)
}

/// A token tree written out with one space between tokens, so that two
/// texts compare equal exactly when their tokens and groups do, whatever
/// their layout.
pub fn token_text(tokens: TokenStream) -> String {
    let mut out = String::new();
    write_tokens(tokens, &mut out);
    out.trim_end().to_string()
}

fn write_tokens(tokens: TokenStream, out: &mut String) {
    for tree in tokens {
        match tree {
            TokenTree::Group(group) => {
                let (open, close) = match group.delimiter() {
                    Delimiter::Parenthesis => ("( ", ") "),
                    Delimiter::Brace => ("{ ", "} "),
                    Delimiter::Bracket => ("[ ", "] "),
                    Delimiter::None => ("", ""),
                };
                out.push_str(open);
                write_tokens(group.stream(), out);
                out.push_str(close);
            }
            TokenTree::Punct(punct) => {
                out.push(punct.as_char());
                out.push(' ');
            }
            other => {
                out.push_str(&other.to_string());
                out.push(' ');
            }
        }
    }
}

pub fn parse(source: &str) -> TokenStream {
    TokenStream::from_str(source).unwrap_or_else(|e| panic!("does not lex: {e}\n{source}"))
}

/// The items of a source file as token texts, each after the path of the
/// module that holds it, sorted: two files compare equal when each module
/// holds the same items, in whatever order.
pub fn items(source: &str) -> Vec<String> {
    let mut out = Vec::new();
    collect_items(parse(source).into_iter().collect(), "", &mut out);
    out.sort();
    out
}

fn collect_items(trees: Vec<TokenTree>, module: &str, out: &mut Vec<String>) {
    let mut current: Vec<TokenTree> = Vec::new();
    let mut trees = trees.into_iter().peekable();
    while let Some(tree) = trees.next() {
        let ends = match &tree {
            TokenTree::Punct(p) => p.as_char() == ';',
            TokenTree::Group(g) => {
                g.delimiter() == Delimiter::Brace
                    && !matches!(trees.peek(), Some(TokenTree::Punct(p)) if p.as_char() == ';')
            }
            _ => false,
        };
        current.push(tree);
        if ends {
            item(std::mem::take(&mut current), module, out);
        }
    }
    if !current.is_empty() {
        item(current, module, out);
    }
}

/// An item, or the items of a module's body.
fn item(mut tokens: Vec<TokenTree>, module: &str, out: &mut Vec<String>) {
    let n = tokens.len();
    if n >= 3 && matches!(&tokens[n - 3], TokenTree::Ident(i) if i == "mod") {
        if let (TokenTree::Ident(name), Some(TokenTree::Group(body))) =
            (&tokens[n - 2], tokens.last())
        {
            if body.delimiter() == Delimiter::Brace {
                let inner = format!("{module}{name}::");
                let body = body.stream().into_iter().collect();
                collect_items(body, &inner, out);
                tokens.truncate(n - 1);
                out.push(format!(
                    "{module}{}",
                    token_text(tokens.into_iter().collect())
                ));
                return;
            }
        }
    }
    out.push(format!(
        "{module}{}",
        token_text(tokens.into_iter().collect())
    ));
}
