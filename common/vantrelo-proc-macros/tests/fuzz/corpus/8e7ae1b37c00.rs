struct Config { #[cfg_display(path, indent_nested)] p: Option<PathBuf> }
