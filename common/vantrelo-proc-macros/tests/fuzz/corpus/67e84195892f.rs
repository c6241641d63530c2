struct Config { #[cfg_display(debug_fmt)] baz: NotDisplay }
