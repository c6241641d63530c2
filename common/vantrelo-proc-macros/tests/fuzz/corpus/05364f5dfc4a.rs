struct C { #[cfg_display(debug_fmt, path)] a: Option<u8>, #[cfg_display(indent_nested)] pub b: Inner }
