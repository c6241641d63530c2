struct Config { a: u8, #[cfg_display(skip)] b: u8, #[cfg_display(debug_fmt, path, indent_nested)] c: Option<PathBuf> }
