//! Compiles the C++ core (every `.cpp` under `src/`) into a static library
//! that the proc-macro crate links.

use std::fs;
use std::path::{Path, PathBuf};

fn collect(dir: &Path, sources: &mut Vec<PathBuf>) {
    let mut entries: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| entry.expect("directory entry").path())
        .collect();
    entries.sort();
    for path in entries {
        if path.is_dir() {
            collect(&path, sources);
        } else {
            match path.extension().and_then(|e| e.to_str()) {
                Some("cpp") => sources.push(path),
                Some("h") => println!("cargo:rerun-if-changed={}", path.display()),
                _ => {}
            }
        }
    }
}

fn main() {
    let src = Path::new("src");
    let mut sources = Vec::new();
    collect(src, &mut sources);
    for source in &sources {
        println!("cargo:rerun-if-changed={}", source.display());
    }
    println!("cargo:rerun-if-changed=src");

    cc::Build::new()
        .cpp(true)
        .std("c++20")
        .files(&sources)
        .include(src)
        .warnings(true)
        .compile("vantrelo_core");
}
