//! The command line: standard input, the errors that stop it, `--macro`,
//! `--list`, and the two layouts.

mod support;

use std::fs;

use support::*;

#[test]
fn standard_input_reads_as_a_file() {
    let path = fixture("every_macro.rs");
    let path = path.to_str().expect("UTF-8 path");
    let source = fs::read(path).expect("read the fixture");
    for layout in [&["--no-rustfmt"][..], &[]] {
        let from_file = expand(&[layout, &[path]].concat(), b"");
        let from_stdin = expand(&[layout, &["-"]].concat(), &source);
        assert_eq!(from_stdin.status.code(), Some(0));
        assert_eq!(
            text(&from_stdin.stdout),
            text(&from_file.stdout).replace(path, "<stdin>")
        );
    }
}

#[test]
fn with_rustfmt_on_path_the_output_is_what_it_makes_of_the_own_layout() {
    use std::io::Write;
    use std::process::{Command, Stdio};
    let path = fixture("every_macro.rs");
    let path = path.to_str().expect("UTF-8 path");
    let own = expand(&["--no-rustfmt", path], b"");
    let default = expand(&[path], b"");
    let Ok(mut rustfmt) = Command::new("rustfmt")
        .args(["--edition", "2021"])
        .current_dir(env!("CARGO_MANIFEST_DIR"))
        .stdin(Stdio::piped())
        .stdout(Stdio::piped())
        .spawn()
    else {
        assert_eq!(default.stdout, own.stdout);
        return;
    };
    rustfmt
        .stdin
        .take()
        .expect("piped")
        .write_all(&own.stdout)
        .expect("write to rustfmt");
    let formatted = rustfmt.wait_with_output().expect("run rustfmt");
    assert!(formatted.status.success(), "rustfmt rejects the own layout");
    assert_eq!(text(&default.stdout), text(&formatted.stdout));
}

#[test]
fn the_own_layout() {
    let output = expand(
        &["--no-rustfmt", "-"],
        b"#[derive(vantrelo_proc_macros::EnumDisplay)]\nenum Level { Info, Warn }\n",
    );
    assert_eq!(
        text(&output.stdout),
        r#"// <stdin>:2: #[derive(EnumDisplay)] enum Level
#[allow(deprecated)]
impl Level {
    #[doc = "The variant's name, exactly as written."]
    pub fn to_str(&self) -> &'static str {
        match self {
            Self::Info => "Info",
            Self::Warn => "Warn",
        }
    }
}

#[automatically_derived]
#[allow(deprecated)]
impl ::std::fmt::Display for Level {
    fn fmt(&self, __f: &mut ::std::fmt::Formatter<'_>) -> ::std::fmt::Result {
        ::std::write!(__f, "{}", self.to_str())
    }
}
"#
    );
}

#[test]
fn what_stops_the_tool_is_one_line_and_status_2() {
    let cases: &[(&[&str], &[u8], &str)] = &[
        (
            &["--macro", "Display", "-"],
            b"",
            "vantrelo-expand: unknown macro `Display` (--list prints the names)",
        ),
        (
            &["/no/such/file.rs"],
            b"",
            "vantrelo-expand: cannot read /no/such/file.rs: No such file or directory (os error 2)",
        ),
        (
            &["-"],
            b"fn f() {\n    \"open\n}\n",
            "vantrelo-expand: <stdin>: not Rust source: unterminated string literal at line 2, column 5",
        ),
        (
            &["-"],
            b"struct S { a: u8 }\n\xff\n",
            "vantrelo-expand: <stdin>: not Rust source: invalid UTF-8 in source at line 2, column 1",
        ),
        (
            &["-"],
            b"enum E { A ]\n",
            "vantrelo-expand: <stdin>: not Rust source: mismatched closing delimiter `]`, expected `}` at line 1, column 12",
        ),
    ];
    for (args, stdin, line) in cases {
        let output = expand(args, stdin);
        assert_eq!(output.status.code(), Some(2), "{args:?}");
        assert!(output.stdout.is_empty(), "{args:?}");
        assert_eq!(text(&output.stderr), format!("{line}\n"), "{args:?}");
    }
}

#[test]
fn bad_usage_says_so_with_status_2() {
    let cases: &[(&[&str], &str)] = &[
        (
            &[],
            "vantrelo-expand: no FILE given (`-` reads standard input)",
        ),
        (
            &["--macro"],
            "vantrelo-expand: --macro needs a macro's name",
        ),
        (
            &["--frobnicate", "-"],
            "vantrelo-expand: unknown option `--frobnicate`",
        ),
        (&["a.rs", "b.rs"], "vantrelo-expand: one FILE at a time"),
    ];
    for (args, first_line) in cases {
        let output = expand(args, b"");
        assert_eq!(output.status.code(), Some(2), "{args:?}");
        assert_eq!(text(&output.stderr).lines().next(), Some(*first_line));
    }
    let help = expand(&["--help"], b"");
    assert_eq!(help.status.code(), Some(0));
    assert!(text(&help.stdout).starts_with("usage: vantrelo-expand"));
}

#[test]
fn list_names_the_macros_that_lib_rs_declares() {
    let lib_rs =
        fs::read_to_string(workspace_root().join("common/vantrelo-proc-macros/src/lib.rs"))
            .expect("read lib.rs");
    let mut declared = Vec::new();
    let mut lines = lib_rs.lines();
    while let Some(line) = lines.next() {
        if let Some(rest) = line.strip_prefix("#[proc_macro_derive(") {
            let name: String = rest.chars().take_while(|c| c.is_alphanumeric()).collect();
            let helper = rest
                .split("attributes(")
                .nth(1)
                .and_then(|h| h.split(')').next());
            declared.push(match helper {
                Some(helper) => format!("{name} derive, helper attribute {helper}"),
                None => format!("{name} derive"),
            });
        } else if line.starts_with("#[proc_macro_attribute]") {
            let function = lines.next().expect("the entry");
            let name = function
                .trim_start_matches("pub fn ")
                .split('(')
                .next()
                .expect("a name");
            declared.push(format!("{name} attribute"));
        }
    }
    let output = expand(&["--list"], b"");
    let listed: Vec<String> = text(&output.stdout)
        .lines()
        .map(|line| line.split_whitespace().collect::<Vec<_>>().join(" "))
        .collect();
    assert_eq!(listed, declared);
}

const ITEMS: &str = r#"
use std::fmt;

#[derive(Debug, vantrelo_proc_macros::EnumDisplay)]
pub enum Plain { A }

struct Bare;

mod nested {
    pub(crate) union Bits { a: u32 }
}

fn body() {
    #[allow(dead_code)]
    enum Local { B }
    let _ = stringify!(struct InAMacro;);
}

macro_rules! make {
    () => { struct FromMacro; };
}

impl fmt::Debug for Bare {
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result { f.write_str("Bare") }
}
"#;

fn headers(output: &std::process::Output) -> Vec<String> {
    text(&output.stdout)
        .lines()
        .filter(|line| line.starts_with("// "))
        .map(str::to_string)
        .collect()
}

#[test]
fn forced_macro_expands_every_struct_enum_and_union() {
    let output = expand(&["--macro", "FakeEncode", "-"], ITEMS.as_bytes());
    assert_eq!(output.status.code(), Some(0), "{}", text(&output.stderr));
    assert_eq!(
        headers(&output),
        [
            "// <stdin>:5: #[derive(FakeEncode)] enum Plain",
            "// <stdin>:7: #[derive(FakeEncode)] struct Bare",
            "// <stdin>:10: #[derive(FakeEncode)] union Bits",
            "// <stdin>:15: #[derive(FakeEncode)] enum Local",
        ]
    );
    // Without --macro only the item that asks for one is expanded.
    let output = expand(&["-"], ITEMS.as_bytes());
    assert_eq!(
        headers(&output),
        ["// <stdin>:5: #[derive(EnumDisplay)] enum Plain"]
    );
}

#[test]
fn forced_attribute_macro_gets_every_attribute_of_the_item() {
    let output = expand(
        &["--no-rustfmt", "--macro", "deserialize_default_on_error", "-"],
        b"#[derive(Default, vantrelo_proc_macros::EnumDisplay)]\n#[serde(default)]\nstruct S { a: u8 }\n",
    );
    assert_eq!(output.status.code(), Some(0), "{}", text(&output.stderr));
    assert!(text(&output.stdout).contains(
        "#[derive(Default, vantrelo_proc_macros::EnumDisplay)]\n#[serde(default)]\nstruct S {"
    ));
}

#[test]
fn a_file_without_uses_says_so() {
    let output = expand(&["-"], b"struct S;\n");
    assert_eq!(output.status.code(), Some(0));
    assert!(output.stdout.is_empty());
    assert_eq!(
        text(&output.stderr),
        "<stdin>: no item uses a macro of vantrelo_proc_macros\n"
    );
}

#[test]
fn deep_nesting_does_not_crash() {
    let depth = 100_000;
    let source = format!(
        "#[vantrelo_proc_macros::deserialize_default_on_error]\n#[derive(serde::Deserialize)]\nstruct S {{ a: {}u8{} }}\nfn f() {{ {}{} }}\n",
        "(".repeat(depth),
        ")".repeat(depth),
        "{".repeat(depth),
        "}".repeat(depth),
    );
    let output = expand(&["--no-rustfmt", "-"], source.as_bytes());
    assert_eq!(output.status.code(), Some(0), "{}", text(&output.stderr));
}
