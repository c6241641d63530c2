struct Config { #[cfg_display(path(x))] a: u8 }
