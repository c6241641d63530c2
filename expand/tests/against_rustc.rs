//! The expander against the compiler: for the same items, what it prints is
//! what the macro crate gives rustc, and its failure lines carry the
//! compiler's places and messages.

mod support;

use std::collections::BTreeMap;
use std::fs;
use std::path::Path;

use support::*;

/// The macros as `--list` prints them: name, whether a derive, helper
/// attribute.
fn macros() -> Vec<(String, bool, Option<String>)> {
    let output = expand(&["--list"], b"");
    assert!(output.status.success());
    text(&output.stdout)
        .lines()
        .map(|line| {
            let mut words = line.split_whitespace();
            let name = words.next().expect("a name").to_string();
            let kind = words.next().expect("a kind").trim_end_matches(',');
            let helper = line.split("helper attribute ").nth(1).map(str::to_string);
            (name, kind == "derive", helper)
        })
        .collect()
}

/// Crates that declare every macro, with its helper attribute, expanding to
/// nothing (the attribute removing its item): in place of the real ones a
/// file keeps only what is written in it.
fn stub_dependencies() -> String {
    let mut lib = String::from("use proc_macro::TokenStream;\n");
    for (i, (name, derive, helper)) in macros().iter().enumerate() {
        if *derive {
            let helper = helper
                .as_ref()
                .map(|h| format!(", attributes({h})"))
                .unwrap_or_default();
            lib += &format!(
                "#[proc_macro_derive({name}{helper})]\n\
                 pub fn derive_{i}(_: TokenStream) -> TokenStream {{ TokenStream::new() }}\n"
            );
        } else {
            lib += &format!(
                "#[proc_macro_attribute]\n\
                 pub fn {name}(_: TokenStream, _: TokenStream) -> TokenStream {{ TokenStream::new() }}\n"
            );
        }
    }
    let macros = write_crate(
        "stub-macros",
        "stub-macros",
        "[lib]\nproc-macro = true\n",
        &lib,
    );
    let stub_macros = format!("{{ package = \"stub-macros\", path = {macros:?} }}");
    let common = write_crate(
        "stub-common",
        "stub-common",
        &format!("[dependencies]\nvantrelo-proc-macros = {stub_macros}\n"),
        "pub mod frontend {\n    \
             pub trait PartialClone {\n        fn partial_clone(&self) -> Self;\n    }\n    \
             pub use vantrelo_proc_macros::PartialClone;\n}\n",
    );
    format!(
        "[dependencies]\n\
         vantrelo-proc-macros = {stub_macros}\n\
         vantrelo-common = {{ package = \"stub-common\", path = {common:?} }}\n{NAMED_PACKAGES}"
    )
}

/// The line a header names: `// FILE:LINE: #[...] ...`.
fn header_line(line: &str) -> Option<usize> {
    let place = line.strip_prefix("// ")?.split(": #[").next()?;
    place.rsplit(':').next()?.parse().ok()
}

/// The file with the tool's expansions written into it, each at the end of
/// the module that holds its item (of the file, for an item outside the
/// modules, which start at a line `mod name {` and end at a line `}`).
fn spliced(source: &str, expansions: &str) -> String {
    let lines: Vec<&str> = source.lines().collect();
    let mut modules = Vec::new();
    let mut open = None;
    for (i, line) in lines.iter().enumerate() {
        if line.starts_with("mod ") && line.ends_with('{') {
            open = Some(i);
        } else if *line == "}" {
            if let Some(first) = open.take() {
                modules.push((first, i));
            }
        }
    }
    let mut inserts: BTreeMap<usize, String> = BTreeMap::new();
    let mut at = None;
    for line in expansions.lines() {
        if let Some(item_line) = header_line(line) {
            let index = item_line - 1;
            at = Some(
                modules
                    .iter()
                    .find(|(first, close)| *first < index && index < *close)
                    .map_or(lines.len(), |&(_, close)| close),
            );
        }
        let at = at.expect("the output starts with a header");
        let insert = inserts.entry(at).or_default();
        insert.push_str(line);
        insert.push('\n');
    }
    let mut out = String::new();
    for (i, line) in lines.iter().enumerate() {
        if let Some(insert) = inserts.get(&i) {
            out.push_str(insert);
        }
        out.push_str(line);
        out.push('\n');
    }
    if let Some(insert) = inserts.get(&lines.len()) {
        out.push_str(insert);
    }
    out
}

/// The items of `a` that `b` lacks, counting repeats; both sorted.
fn surplus<'a>(a: &'a [String], b: &[String]) -> Vec<&'a str> {
    let mut b = b.iter().peekable();
    let mut out = Vec::new();
    for item in a {
        while b.next_if(|other| *other < item).is_some() {}
        if b.next_if(|other| *other == item).is_none() {
            out.push(item.as_str());
        }
    }
    out
}

#[test]
fn expansions_are_what_the_compiler_gets() {
    let path = fixture("every_macro.rs");
    let source = fs::read_to_string(&path).expect("read the fixture");
    let output = expand(&["--no-rustfmt", path.to_str().expect("UTF-8 path")], b"");
    assert_eq!(output.status.code(), Some(0), "{}", text(&output.stderr));
    let printed = text(&output.stdout);

    // The compiler's expansion of the file with the real macros, against
    // its expansion of the file with macros that expand to nothing and the
    // tool's output written in. The compiler goes on to expand what the
    // macros generated (`write!`, serde's derive) on both sides alike.
    // One crate name for both: it shows in the expansion of `log::error!`.
    let with_macros = write_crate("with-macros", "fixture", &real_dependencies(), &source);
    let with_tool = write_crate(
        "with-tool",
        "fixture",
        &stub_dependencies(),
        &spliced(&source, &printed),
    );
    let expected = items(&expanded(&with_macros));
    let actual = items(&expanded(&with_tool));
    assert!(
        expected == actual,
        "only with the macros:\n{}\n\nonly with the tool's output:\n{}",
        surplus(&expected, &actual).join("\n"),
        surplus(&actual, &expected).join("\n"),
    );
    // Every macro took part.
    for (name, derive, _) in macros() {
        let written = if derive {
            format!("#[derive({name})]")
        } else {
            format!("#[{name}]")
        };
        assert!(printed.contains(&written), "no expansion of {name}");
    }
}

/// The macro's name in the text a diagnostic points at: a derive's path,
/// an attribute, or a derive attribute (whose first macro the tool names).
fn macro_at(highlighted: &str) -> String {
    let inner = highlighted
        .trim_start_matches("#[")
        .trim_start_matches("derive(");
    let path: String = inner
        .chars()
        .take_while(|c| c.is_alphanumeric() || *c == '_' || *c == ':')
        .collect();
    path.rsplit("::").next().unwrap_or_default().to_string()
}

/// `failures.rs:LINE:COL: MACRO: message` for each error the compiler
/// reports at a macro use.
fn compiler_failures(dir: &Path) -> Vec<String> {
    let output = cargo(dir, &["build", "-q", "--lib", "--message-format=json"]);
    assert!(!output.status.success(), "the failures compiled");
    let mut out = Vec::new();
    for line in text(&output.stdout).lines() {
        let value: serde_json::Value = serde_json::from_str(line).expect("a JSON message");
        let message = &value["message"];
        if value["reason"] != "compiler-message" || message["level"] != "error" {
            continue;
        }
        let main = message["message"].as_str().expect("a message");
        let text = match main {
            "proc-macro derive panicked" | "custom attribute panicked" => message["children"]
                .as_array()
                .expect("children")
                .iter()
                .find_map(|c| c["message"].as_str()?.strip_prefix("message: "))
                .expect("the panic message")
                .to_string(),
            "`derive` may only be applied to `struct`s, `enum`s and `union`s"
            | "key-value macro attributes are not supported" => main.to_string(),
            _ => continue,
        };
        let span = message["spans"]
            .as_array()
            .expect("spans")
            .iter()
            .find(|s| s["is_primary"] == true)
            .expect("a primary span");
        let source_line = &span["text"][0];
        let chars: Vec<char> = source_line["text"]
            .as_str()
            .expect("text")
            .chars()
            .collect();
        let start = source_line["highlight_start"].as_u64().expect("start") as usize - 1;
        let end = source_line["highlight_end"].as_u64().expect("end") as usize - 1;
        let highlighted: String = chars[start..end].iter().collect();
        out.push(format!(
            "failures.rs:{}:{}: {}: {text}",
            span["line_start"],
            span["column_start"],
            macro_at(&highlighted)
        ));
    }
    out.sort();
    out
}

#[test]
fn failure_lines_are_the_compiler_messages_at_its_places() {
    let source = fs::read_to_string(fixture("failures.rs")).expect("read the fixture");
    let dir = write_crate("failures", "failures", &real_dependencies(), &source);
    let expected = compiler_failures(&dir);

    let output = std::process::Command::new(env!("CARGO_BIN_EXE_vantrelo-expand"))
        .arg("failures.rs")
        .current_dir(fixture(""))
        .output()
        .expect("run vantrelo-expand");
    assert_eq!(output.status.code(), Some(1));
    // A failure's message may take several lines; each failure starts with
    // the file's name.
    let mut actual: Vec<String> = Vec::new();
    for line in text(&output.stderr).lines() {
        match actual.last_mut() {
            Some(last) if !line.starts_with("failures.rs:") => {
                last.push('\n');
                last.push_str(line);
            }
            _ => actual.push(line.to_string()),
        }
    }
    actual.sort();
    assert_eq!(actual.join("\n"), expected.join("\n"));
}
