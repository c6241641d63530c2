//! The root README's Rust example is not compiled where it stands: it is the
//! package README's, which the macro crate's doctests compile and run. This
//! keeps the two the same, so that the example a reader copies is one that
//! builds.

/// The bodies of the ```` ```rust ```` blocks of a Markdown text.
fn rust_blocks(markdown: &str) -> Vec<String> {
    let mut blocks = Vec::new();
    let mut current: Option<String> = None;
    for line in markdown.lines() {
        match current.as_mut() {
            None if line == "```rust" => current = Some(String::new()),
            None => {}
            Some(_) if line == "```" => blocks.extend(current.take()),
            Some(block) => {
                block.push_str(line);
                block.push('\n');
            }
        }
    }
    blocks
}

#[test]
fn the_root_readme_example_is_the_doctested_one() {
    let root = include_str!("../../README.md");
    let doctested = include_str!("../../common/vantrelo-proc-macros/README.md");
    let examples = rust_blocks(root);
    assert!(!examples.is_empty(), "the root README has no Rust example");
    let compiled = rust_blocks(doctested);
    for example in &examples {
        assert!(
            compiled.contains(example),
            "this example of the root README is not among the package README's \
             doctested ones:\n{example}"
        );
    }
}
