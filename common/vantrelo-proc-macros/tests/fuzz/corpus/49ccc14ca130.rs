struct Config { #[cfg_display(skip = true)] a: u8 }
