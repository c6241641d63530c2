struct Config { #[cfg_display(bogus)] a: u8 }
