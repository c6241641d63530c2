struct Config { a: Option<String>, #[cfg_display(debug_fmt)] b: ::Option<u32> }
