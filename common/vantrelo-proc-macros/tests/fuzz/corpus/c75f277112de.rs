struct Config { #[cfg_display(path)] dir: PathBuf }
