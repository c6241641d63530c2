struct Config { #[cfg_display(Skip)] a: u8 }
