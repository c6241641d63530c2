struct Config { #[cfg_display(indent_nested)] inner: Inner }
